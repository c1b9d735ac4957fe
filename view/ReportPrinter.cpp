/*
 * Prints the result grid as a report, directly or after a preview. Print runs the steps in order:
 * it gets the printer, applies the layout and page settings, shows the preview if asked for,
 * settles the output file when no printer exists, and then prints. One printer object is created
 * on first use and kept, so preview and printout share its settings. Failures raised as DV::Error
 * along the way end in a single message box in Print.
 */
#include "ReportPrinter.h"

#include "DVError.h"
#include "GridView.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "ResultGrid.h"
#include "dialogs/FolderCheckedFileDialog.h"
#include "dialogs/PrintPreviewDialog.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QMarginsF>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Margins in twips (20 to a point): left, top, right, bottom.
constexpr double kTwipsPerPoint = 20.0;
// Divided by 20 this gives 14, 20, 14 and 5 points.
const QMarginsF kMarginTwips(280, 400, 280, 100);

// Restores the cursor on leaving the scope, also when an exception is thrown.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ReportPrinter::ReportPrinter(MainWindow &window) : w(window) { }

// Defined here because the header only declares QPrinter, and deleting it needs the complete type.
ReportPrinter::~ReportPrinter() = default;

QPrinter *ReportPrinter::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void ReportPrinter::ApplyPrintSettings(QPrinter *printer)
{
    DV::GridPrintLayout layout;
    layout.firstColumn = 1;
    layout.lastColumn = 10;
    layout.headRows = false;
    layout.gridLines = false;
    layout.header = {
        {QStringLiteral("Dorvanel(TM) Detail Report"), 16, true, Qt::AlignHCenter},
        {QStringLiteral("Lft Root: ") + w.PathText(MainWindow::sLeft), 10, false, Qt::AlignLeft},
        {QStringLiteral("Rgt Root: ") + w.PathText(MainWindow::sRight), 10, false, Qt::AlignLeft},
        {QString(), 10, false, Qt::AlignLeft},
    };
    // A fixed locale keeps the date in English whatever the system language is.
    layout.footerLeft = QLocale(QLocale::English, QLocale::UnitedStates)
                            .toString(QDate::currentDate(), QStringLiteral("dddd, MMMM dd, yyyy"));
    layout.footerRight = QStringLiteral("Page %1 of %2");
    w.GridWidget()->setPrintLayout(layout);
    printer->setPageMargins(kMarginTwips / kTwipsPerPoint, QPageLayout::Point);
    printer->setDocName(JobName);
}

void ReportPrinter::Print(bool preview)
{
    // Data rows start at 3, so a smaller MaxRows means there is nothing to print.
    if (w.IsBusy() || w.Grid()->MaxRows() < 3)
        return;
    try {
        QPrinter *printer = Printer();
        ApplyPrintSettings(printer);
        if (preview) {
            PrintPreviewDialog dialog(&w);
            {
                // The inner block ends the wait cursor before the dialog opens for the user.
                WaitCursor wait;
                dialog.Setup(w.GridWidget(), printer);
            }
            dialog.exec();
            // Closing the preview without asking for a printout ends the command here.
            if (!dialog.PrintNow())
                return;
        }
        if (!ChoosePdfFileWithoutPrinter(printer))
            return;
        PrintNow();
    } catch (const DV::Error &e) {
        // The number shows as the signed value the system has always displayed.
        const QString number = QString::number(int32_t(e.number()));
        MessageBoxes::plain(MainWindow::AppTitle,
                            QStringLiteral("Error initializing Print Settings.\nNo. ") + number + u'\n'
                                + e.description(),
                            &w);
    }
}

bool ReportPrinter::ChoosePdfFileWithoutPrinter(QPrinter *printer)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return true;
    // A file given with the print settings stays; the one asked for here is asked for again.
    if (!printer->outputFileName().isEmpty() && printer->outputFileName() != m_chosenPdf)
        return true;
    FolderCheckedFileDialog dialog(&w, QStringLiteral("No printer is set up: print to a PDF file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("PDF File (*.pdf)"), QStringLiteral("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (!m_chosenPdf.isEmpty())
        dialog.selectFile(m_chosenPdf);
    const QString file = dialog.chooseFile();
    if (file.isEmpty())
        return false;
    m_chosenPdf = file;
    // Set explicitly, since a file picked under All Files may have another suffix.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return true;
}

void ReportPrinter::PrintNow()
{
    WaitCursor wait;
    QPrinter *printer = Printer();
    // A result of 0 from the grid counts as failure, like an invalid printer; Print shows the
    // error.
    if (!printer->isValid() || w.GridWidget()->print(printer) == 0)
        throw DV::Error(DV::ErrBase, QStringLiteral("Print"), QStringLiteral("Unable to start printing."));
}
