// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ConfigTableWindow.h"

#include <QFont>
#include <QResizeEvent>
#include <QShowEvent>

#include "app/FormSize.h"
#include "app/GroupPlacement.h"

namespace zabs {

namespace {

// Value labels are right-aligned in one column: left edge and width in the group box.
constexpr int kValueLeft = 72;
// The column ends at 72 + 57 = 129, which leaves 10 pixels to the right edge of the 139-wide group
// boxes.
constexpr int kValueWidth = 57;
constexpr int kRowHeight = 13;
constexpr int kFirstRowTop = 18;
// Distance from one row's top to the next: row i starts at 18 + 16 * i, so row 2 is at 50, and
// 13-pixel labels leave a gap of 3.
constexpr int kRowSpacing = 16;

// The label starts without text, which Render fills in later. The parent owns it, so the window
// keeps plain pointers and deletes nothing.
QLabel* ValueLabelAt(QWidget* parent, const char* name, int top) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name) + QStringLiteral("Value"));
  l->setGeometry(kValueLeft, top, kValueWidth, kRowHeight);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The width is 72 - 8 = 64, so a caption ends exactly where the value column begins and the two
// cannot overlap.
QLabel* CaptionAt(QWidget* parent, const char* name, const char* caption, int top) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setObjectName(QString::fromLatin1(name) + QStringLiteral("Caption"));
  l->setGeometry(8, top, kValueLeft - 8, kRowHeight);
  return l;
}

}  // namespace

ConfigTableWindow::ConfigTableWindow(StationCore& core, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      core_(core) {
  setObjectName(QStringLiteral("ConfigTableWindow"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // Fixed pixel layout; the font is given in pixels so the rows keep their places
  // whatever the screen's font scaling.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);

  auto* system = new QGroupBox(QStringLiteral("System"), this);
  system->setObjectName(QStringLiteral("SystemGroup"));
  system->setGeometry(4, 4, 139, 36);
  QLabel* portCaption = CaptionAt(system, kCfgPortName, kCfgPortCaption, kFirstRowTop - 2);
  port_ = ValueLabelAt(system, kCfgPortName, kFirstRowTop - 2);

  auto* rows = new QGroupBox(QStringLiteral("Zentavor"), this);
  rows->setObjectName(QStringLiteral("SettingsGroup"));
  rows->setGeometry(4, 44, 139, 216);
  for (const CfgRowInfo& spec : CfgRows()) {
    // The row's enum value is both its place on screen and its index in values_. Render reads
    // ConfigValues by the same index, so the enum, the view's array and this table must keep one
    // numbering.
    const auto i = static_cast<std::size_t>(spec.Row);
    const int top = kFirstRowTop + kRowSpacing * static_cast<int>(i);
    CaptionAt(rows, spec.Name, spec.Caption, top);
    values_[i] = ValueLabelAt(rows, spec.Name, top);
  }
  // The motion guards below the station's settings.
  auto* motion = new QGroupBox(QStringLiteral("Motion"), this);
  motion->setObjectName(QStringLiteral("MotionGroup"));
  // The height follows the number of fields: three rows, for example, would give 18 + 16 * 3 + 6 =
  // 72.
  motion->setGeometry(4, 264, 139, kFirstRowTop + kRowSpacing * static_cast<int>(kMotionFieldCount) + 6);
  for (std::size_t i = 0; i < kMotionFieldCount; ++i) {
    const int top = kFirstRowTop + kRowSpacing * static_cast<int>(i);
    CaptionAt(motion, kMotionFields[i].Key, kMotionFields[i].TableCaption, top);
    motion_[i] = ValueLabelAt(motion, kMotionFields[i].Key, top);
  }
  ui::CentreRowInGroup(*system, {portCaption, port_});
  ui::FitRowsIntoGroup(*rows, kFirstRowTop);
  ui::FitRowsIntoGroup(*motion, kFirstRowTop);

  move(kDefaultLeft, kDefaultTop);
  ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
  // Registration comes last, when every label pointer that Render uses has been set.
  core_.AddListener(this);
}

// The core holds a pointer to this window, so it must be taken back here; the core therefore has
// to outlive the window.
ConfigTableWindow::~ConfigTableWindow() { core_.RemoveListener(this); }

void ConfigTableWindow::ShowAtDefaultPlace() {
  if (!isVisible()) move(kDefaultLeft, kDefaultTop);
  show();
}

// A hidden window can skip the change, because showEvent renders the current view at the next
// opening.
void ConfigTableWindow::ViewChanged() {
  if (isVisible()) Render();
}

// Closing goes through hideEvent, which is where the core learns that the table is no longer open.
void ConfigTableWindow::WindowRequested(WindowRequest request) {
  if (request == WindowRequest::CloseConfigTable && isVisible()) close();
}

void ConfigTableWindow::Render() {
  const StationView& v = core_.View();
  port_->setText(QString::fromStdString(v.ConfigPort));
  for (std::size_t i = 0; i < kCfgRowCount; ++i)
    values_[i]->setText(QString::fromStdString(v.ConfigValues[i]));
  for (std::size_t i = 0; i < kMotionFieldCount; ++i) {
    // A long list of quiet seconds may not fit the column; the tip shows it whole.
    motion_[i]->setText(QString::fromStdString(v.ConfigMotion[i]));
    motion_[i]->setToolTip(motion_[i]->text());
  }
}

void ConfigTableWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window system's own show events (a restore from the task bar) are no new
  // showing: the labels keep what they show.
  if (!event->spontaneous()) {
    // The core is told first, so that Render reads the view as it stands after the opening.
    core_.SetConfigTableOpen(true);
    Render();
  }
  if (!holdingSize_) {
    holdingSize_ = true;
    ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
    holdingSize_ = false;
  }
}

void ConfigTableWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimizing arrives as a spontaneous hide and leaves the table open for the core, matching the
  // test in showEvent.
  if (!event->spontaneous()) core_.SetConfigTableOpen(false);
}

void ConfigTableWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // HoldOuterSize may resize the window and so re-enter this handler; the flag ends that
  // recursion. Resizes before the window is visible are left to showEvent.
  if (!holdingSize_ && isVisible()) {
    holdingSize_ = true;
    ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
    holdingSize_ = false;
  }
}

}  // namespace zabs
