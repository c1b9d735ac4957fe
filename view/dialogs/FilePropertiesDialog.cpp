#include "FilePropertiesDialog.h"

#include "IniRunLog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QString permissionText(QFile::Permissions p)
{
    const std::pair<QFile::Permission, char> bits[] = {
        {QFile::ReadOwner, 'r'}, {QFile::WriteOwner, 'w'}, {QFile::ExeOwner, 'x'},
        {QFile::ReadGroup, 'r'}, {QFile::WriteGroup, 'w'}, {QFile::ExeGroup, 'x'},
        {QFile::ReadOther, 'r'}, {QFile::WriteOther, 'w'}, {QFile::ExeOther, 'x'},
    };
    QString text;
    for (const auto &[bit, letter] : bits)
        text += (p & bit) ? QChar::fromLatin1(letter) : u'-';
    return text;
}

} // namespace

FilePropertiesDialog::FilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    const QFileInfo info(path);
    setWindowTitle(info.fileName() + QStringLiteral(" Properties"));
    m_form = new QFormLayout;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    auto add = [this](const QString &caption, const QString &value) {
        auto *label = new QLabel(value, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_form->addRow(caption, label);
    };
    add(QStringLiteral("Name"), info.fileName());
    add(QStringLiteral("Folder"), info.absolutePath());
    add(QStringLiteral("Type"), info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File"));
    if (!info.isDir())
        add(QStringLiteral("Size"), english.toString(info.size()) + QStringLiteral(" bytes"));
    add(QStringLiteral("Modified"), IniRunLog::GeneralDate(info.lastModified()));
    add(QStringLiteral("Permissions"), permissionText(info.permissions()));
    add(QStringLiteral("Owner"), info.owner());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(buttons);
}

QString FilePropertiesDialog::valueOf(const QString &caption) const
{
    for (int row = 0; row < m_form->rowCount(); ++row) {
        auto *label = qobject_cast<QLabel *>(m_form->itemAt(row, QFormLayout::LabelRole)
                                                 ? m_form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                 : nullptr);
        auto *value = m_form->itemAt(row, QFormLayout::FieldRole);
        if (label && value && label->text() == caption)
            if (auto *field = qobject_cast<QLabel *>(value->widget()))
                return field->text();
    }
    return {};
}
