#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The general date text of snapshot files, always in the English (United States) form:
// "10/14/2002 3:45:12 PM", and the date alone for a time of exactly midnight.
namespace GeneralDateText {

QString format(const QDateTime &moment);
// Local time; nothing when the text is not a valid date in that form.
std::optional<QDateTime> parse(QStringView text);

} // namespace GeneralDateText
