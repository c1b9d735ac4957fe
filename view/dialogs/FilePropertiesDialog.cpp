/*
 * Shows the properties of one file or folder as captioned rows of selectable text. The constructor
 * reads the entry's data once and builds the rows from it, so later changes on disk do not appear.
 * valueOf finds a row's text again by its caption.
 */
#include "FilePropertiesDialog.h"

#include "FileSystem.h"
#include "IniRunLog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// "rwxr-x---" of the permission bits.
QString permissionText(uint32_t mode)
{
    QString text;
    // Walks from the owner's read bit down to the others' execute bit, and bit % 3 picks the
    // letter: 8 gives 2 for "r", 7 gives 1 for "w", 6 gives 0 for "x". Octal 640 becomes
    // "rw-r-----". Bits above the ninth are ignored.
    for (int bit = 8; bit >= 0; --bit)
        text += (mode & (1u << bit)) ? QChar::fromLatin1("xwr"[bit % 3]) : u'-';
    return text;
}

} // namespace

FilePropertiesDialog::FilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    using DV::Platform::FileSystem;
    // If no information can be had, the dialog still opens, with the values of a default
    // EntryInfo.
    const DV::Platform::EntryInfo info = FileSystem::entryInfo(path).value_or(DV::Platform::EntryInfo{});
    setWindowTitle(FileSystem::fileName(path) + QStringLiteral(" Properties"));
    m_form = new QFormLayout;
    // A fixed locale keeps the digit grouping independent of the system: 1234567 shows as
    // "1,234,567 bytes".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    auto add = [this](const QString &caption, const QString &value) {
        auto *label = new QLabel(value, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_form->addRow(caption, label);
    };
    add(QStringLiteral("Name"), FileSystem::fileName(path));
    add(QStringLiteral("Folder"), FileSystem::parentFolder(path));
    add(QStringLiteral("Type"), info.folder ? QStringLiteral("Folder") : QStringLiteral("File"));
    if (!info.folder)
        add(QStringLiteral("Size"), english.toString(qint64(info.size)) + QStringLiteral(" bytes"));
    add(QStringLiteral("Modified"), IniRunLog::GeneralDate(FileSystem::toDateTime(info.modified)));
    add(QStringLiteral("Permissions"), permissionText(info.mode));
    add(QStringLiteral("Owner"), info.owner);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
}

QString FilePropertiesDialog::valueOf(const QString &caption) const
{
    for (int row = 0; row < m_form->rowCount(); ++row) {
        // addRow made the caption labels. A row may lack a label item, hence the test before its
        // widget is used.
        auto *label = qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)
                                                 ? m_form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                 : nullptr);
        auto *value = m_form->itemAt(row, QFormLayout::FieldRole);
        if (label && value && label->text() == caption)
            if (auto *field = qobject_cast<QLabel *>(value->widget()))
                return field->text();
    }
    // No row has this caption, as with "Size" for a folder.
    return {};
}
