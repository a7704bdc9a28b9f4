// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTC date and time texts in the user's short date and long time formats.

#include <QLocale>
#include <QString>

namespace zabs::ui {

// `utcDays`: days since 1899-12-30 00:00 UTC.
QString UtcDateText(double utcDays, const QLocale& locale = QLocale::system());
QString UtcTimeText(double utcDays, const QLocale& locale = QLocale::system());

// The date cell of the tracking table, at most 10 characters: the short date, or,
// where that is longer ("16 Dec 2026"), the numeric "2026-12-16", so that no cut
// ever takes away part of the year.
inline constexpr int kDateCellLength = 10;
QString UtcDateCellText(double utcDays, const QLocale& locale = QLocale::system());

// A long time format without its time-zone fields ("t"), so that no local zone
// name stands beside a UTC time. Quoted text is kept.
QString WithoutZone(const QString& timeFormat);

}  // namespace zabs::ui
