/*
 * Lets the user edit three settings: the version-extension list, the zip factor and the text
 * viewer path. Setup copies the values out of the RegInfo object the main window holds and Ok
 * copies them back, so Setup has to run before the dialog is shown, and typing alone changes no
 * setting. The factor is held by a line edit and a spin box that keep each other in step. One
 * event filter, installed on the labels and the line edits, handles double clicks, factor keys and
 * the selecting of text on focus. OK and Cancel both hide the dialog; m_canceled tells the caller
 * which it was.
 */
#include "OtherOptionsDialog.h"

#include "DVError.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "UIGlobals.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

OtherOptionsDialog::OtherOptionsDialog(MainWindow &window, QWidget *parent) : QDialog(parent), w(window)
{
    setWindowTitle(QStringLiteral("Other Options"));
    m_txtExts = new QLineEdit(this);
    m_txtFactor = new QLineEdit(this);
    m_txtFactor->setMaximumWidth(40);
    // Whatever puts text into the box (typing, pasting, dropping) leaves one digit or none.
    m_txtFactor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), m_txtFactor));
    m_udFactor = new QSpinBox(this);
    m_udFactor->setRange(0, 9);
    m_udFactor->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_udFactor->setMaximumWidth(20);
    m_txtViewer = new QLineEdit(this);

    auto *fraVer = new QGroupBox(QStringLiteral("File Version"), this);
    auto *ver = new QGridLayout(fraVer);
    ver->addWidget(addLabel(QStringLiteral("Ext's")), 0, 0);
    ver->addWidget(m_txtExts, 0, 1);
    ver->addWidget(addLabel(QStringLiteral("Include version information for the files extensions listed.  Specify a "
                                           "comma separated list.")),
                   1, 0, 1, 2);
    ver->addWidget(addLabel(QStringLiteral("example:   exe,dll,ocx,tlb")), 2, 0, 1, 2);
    ver->addWidget(addLabel(QStringLiteral("Double click here to reset extensions")), 3, 0, 1, 2);

    auto *fraFactor = new QGroupBox(QStringLiteral("Zip Compression Factor"), this);
    auto *factor = new QGridLayout(fraFactor);
    factor->addWidget(addLabel(QStringLiteral("Factor")), 0, 0);
    auto *factorRow = new QHBoxLayout;
    factorRow->setSpacing(0);
    factorRow->addWidget(m_txtFactor);
    factorRow->addWidget(m_udFactor);
    factorRow->addStretch(1);
    factor->addLayout(factorRow, 0, 1);
    factor->addWidget(addLabel(QStringLiteral("The factor may be set form 0 to 9; where 0 is no compression and 9 is "
                                              "then maximum compression.")),
                      1, 0, 1, 2);

    auto *fraTextView = new QGroupBox(QStringLiteral("Text Viewer"), this);
    auto *viewer = new QGridLayout(fraTextView);
    viewer->addWidget(addLabel(QStringLiteral("Path")), 0, 0);
    viewer->addWidget(m_txtViewer, 0, 1);
    viewer->addWidget(addLabel(QStringLiteral("The entry must be the fully qualified location of the text viewing "
                                              "program or the program's location must be included in the PATH "
                                              "environment variable.")),
                      1, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(ok, &QPushButton::clicked, this, &OtherOptionsDialog::Ok);
    // Cancel needs no slot of its own: Setup left m_canceled true, and hiding the dialog leaves it
    // so.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraVer);
    layout->addWidget(fraFactor);
    layout->addWidget(fraTextView);
    layout->addWidget(buttons);

    for (QLineEdit *box : {m_txtExts, m_txtFactor, m_txtViewer})
        box->installEventFilter(this);
    // The arrows write through the text box, which is what Ok reads. The text change calls
    // setValue with the value the spin box already has, so the exchange ends there.
    connect(m_udFactor, &QSpinBox::valueChanged, this,
            [this](int value) { m_txtFactor->setText(QString::number(value)); });
    connect(m_txtFactor, &QLineEdit::textChanged, this, [this](const QString &text) {
        bool digit = false;
        const int value = text.toInt(&digit);
        if (digit && value >= 0 && value <= 9) {
            // Without the blocker a typed digit would come back through valueChanged and set the
            // text a second time. An empty box is no digit, so the spin box keeps its last value:
            // after 7 is erased, the up arrow gives 8.
            const QSignalBlocker block(m_udFactor);
            m_udFactor->setValue(value);
        }
    });
}

QLabel *OtherOptionsDialog::addLabel(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setWordWrap(true);
    label->installEventFilter(this);
    m_lbls << label;
    return label;
}

// Resets m_canceled first, so a dialog used again after an OK does not report the earlier answer.
// Throws DV::Error when the window holds no settings object, before any box is filled; otherwise
// the result is true.
bool OtherOptionsDialog::Setup()
{
    m_canceled = true;
    setWindowIcon(w.windowIcon());
    const RegInfo *settings = w.Value(MainWindow::mvSettings).value<RegInfo *>();
    if (!settings)
        throw DV::Error(DV::ErrBase, QStringLiteral("frmOps"), QStringLiteral("No settings to edit."));
    m_txtViewer->setText(settings->TextViewer());
    m_txtFactor->setText(QString::number(settings->ZipRatio()));
    m_txtExts->setText(settings->VerExts());
    return true;
}

// The factor is checked before the first setter runs, so an overflow leaves the settings as they
// were and the dialog open with m_canceled still true.
void OtherOptionsDialog::Ok()
{
    try {
        // Stays 5 when the box holds no number: an empty box stores 5, while a typed 0 stores 0.
        int16_t factor = 5;
        bool numeric = false;
        const qlonglong value = m_txtFactor->text().trimmed().toLongLong(&numeric);
        if (numeric) {
            // The range is tested on the wide value, because the cast to 16 bits would silently
            // change a number such as 40000.
            if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
                throw DV::Error(DV::ErrBase, QStringLiteral("frmOps"), QStringLiteral("Overflow"));
            factor = int16_t(value);
        }
        RegInfo *settings = w.Value(MainWindow::mvSettings).value<RegInfo *>();
        settings->SetTextViewer(m_txtViewer->text().trimmed());
        settings->SetZipRatio(factor);
        settings->SetVerExts(m_txtExts->text());
        m_canceled = false;
        hide();
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle,
                               QStringLiteral("Error while updating options...\n") + e.description(), this);
    }
}

// Returns true when the key is used up here. A digit replaces the whole text, so 5 typed over 7
// gives 5 and not 75, and Backspace empties the box. Tab, the arrows and Return carry no printable
// text and give false, so they keep their usual effect.
bool OtherOptionsDialog::FactorKey(int key, const QString &text)
{
    const bool digit = text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
    if (!digit && key != Qt::Key_Backspace)
        return !text.isEmpty() && text[0].isPrint(); // other typed characters are discarded
    m_txtFactor->setText(digit ? text : QString());
    return true;
}

bool OtherOptionsDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (qobject_cast<QLabel *>(watched)) {
            m_txtExts->setText(DefaultExtensions);
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == m_txtFactor) {
            auto *key = static_cast<QKeyEvent *>(event);
            // With Control a key is a command (Ctrl+V pastes), which the validator checks.
            if (!(key->modifiers() & Qt::ControlModifier) && FactorKey(key->key(), key->text()))
                return true;
        }
        break;
    case QEvent::FocusIn:
        // The selection waits for the next pass of the event loop, because a mouse press that gave
        // the focus would otherwise place the cursor afterwards and drop it. With the box as
        // context object, the call is cancelled if the box is destroyed first.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, [box] { UIGlobals::SelectAllText(box); });
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
