#pragma once

#include <QString>

#include <memory>

class MainWindow;
class QPrinter;

// The printed report of the result grid: its print settings (columns, data rows, page
// header and footer, margins, job name), the preview and the printout.
class ReportPrinter {
public:
    static inline const QString JobName = QStringLiteral("Dorvanel(TM) Report");

    explicit ReportPrinter(MainWindow &window);
    ~ReportPrinter();

    // The Print Preview and Print commands; nothing while busy or without data rows.
    void Print(bool preview);
    // Gives the grid the report's print settings and the printer its page settings.
    void ApplyPrintSettings(QPrinter *printer);
    // The printer the report goes to (the system's default printer unless changed).
    QPrinter *Printer();

private:
    void PrintNow();
    // With no printer set up, the printout goes to a PDF file the user names at every
    // printout; false when the user cancels.
    bool ChoosePdfFileWithoutPrinter(QPrinter *printer);

    MainWindow &w;
    std::unique_ptr<QPrinter> m_printer;
    QString m_chosenPdf;
};
