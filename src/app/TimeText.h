#pragma once
// UTC date and time texts in the user's short date and long time formats.

#include <QString>

namespace zabs::ui {

// `utcDays`: days since 1899-12-30 00:00 UTC.
QString UtcDateText(double utcDays);
QString UtcTimeText(double utcDays);

// A long time format without its time-zone fields ("t"), so that no local zone
// name stands beside a UTC time. Quoted text is kept.
QString WithoutZone(const QString& timeFormat);

}  // namespace zabs::ui
