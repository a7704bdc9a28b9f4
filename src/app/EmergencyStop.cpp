// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/EmergencyStop.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "station/StationCore.h"

namespace zabs::ui {

EmergencyStopKeys::EmergencyStopKeys(StationCore& core, QObject* owner) : QObject(owner), core_(core) {
  qApp->installEventFilter(this);
}

EmergencyStopKeys::~EmergencyStopKeys() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TypesText(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  }
  return false;
}

bool EmergencyStopKeys::eventFilter(QObject* watched, QEvent* event) {
  // A key press reaches the window system's window first, then the focus widget and,
  // while ignored, its parents: only widgets count (stopping twice does no harm).
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Escape) {
    core_.EmergencyStop();
    return false;  // the window's own Esc (a dialog closes) as before
  }
  if (key->key() != Qt::Key_Space) return false;
  auto* widget = static_cast<QWidget*>(watched);
  const QWidget* focus = widget->window()->focusWidget();
  if (TypesText(widget) || TypesText(focus)) return false;
  core_.EmergencyStop();
  return true;  // no button is pressed by it as well
}

void InstallEmergencyStop(StationCore& core, QObject* owner) { new EmergencyStopKeys(core, owner); }

}  // namespace zabs::ui
