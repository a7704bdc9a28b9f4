// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TimeText.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

namespace zabs::ui {
namespace {

QDateTime FromDays(double days) {
  static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
  return epoch.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
}

}  // namespace

QString WithoutZone(const QString& format) {
  QString out;
  bool quoted = false;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    out += c;
  }
  return out.simplified();
}

QString UtcDateText(double utcDays, const QLocale& locale) {
  return locale.toString(FromDays(utcDays).date(), locale.dateFormat(QLocale::ShortFormat));
}

QString UtcTimeText(double utcDays, const QLocale& locale) {
  return locale.toString(FromDays(utcDays).time(), WithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

QString UtcDateCellText(double utcDays, const QLocale& locale) {
  const QString text = UtcDateText(utcDays, locale);
  if (text.size() <= kDateCellLength) return text;
  return FromDays(utcDays).date().toString(Qt::ISODate);
}

}  // namespace zabs::ui
