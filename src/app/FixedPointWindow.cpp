// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FixedPointWindow.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLabel>

#include "app/Dialogs.h"
#include "app/FormSize.h"
#include "app/Glyphs.h"
#include "settings/Prompts.h"

namespace zabs {
namespace {

// The font must be bold before adjustSize measures the text, or the label would be too narrow.
QLabel* BoldLabel(const QString& text, QWidget* parent, int left, int top) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->move(left, top);
  l->adjustSize();
  return l;
}

// Fields share one column and size, so only the top differs. Name and hint are read as Latin-1;
// other characters would come out wrong.
QLineEdit* Field(QWidget* parent, const char* name, const char* hint, int top) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setToolTip(QString::fromLatin1(hint));
  e->setGeometry(64, top, 78, 21);
  return e;
}

}  // namespace

FixedPointWindow::FixedPointWindow(StationCore& core, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      core_(core) {
  setObjectName(QStringLiteral("FixedPointWindow"));
  setWindowTitle(QStringLiteral(" Fixpoint"));
  setFont(ui::WindowFont());
  // Outer size 158 x 178 with a small tool-window frame: the client area is what
  // remains inside the frame and title bar.
  setFixedSize(150, kClientHeight);

  BoldLabel(QStringLiteral("Name = "), this, 8, 12);
  BoldLabel(QStringLiteral("Long. = "), this, 8, 36);
  BoldLabel(QStringLiteral("Lat. = "), this, 8, 60);
  BoldLabel(QStringLiteral("Elev. = "), this, 8, 84);
  name_ = Field(this, "NameField", "Object Name", 8);
  longitude_ = Field(this, "LongitudeField", "Object Longitude  (+ = West)", 32);
  latitude_ = Field(this, "LatitudeField", "Object Latitude  (+ = North)", 56);
  elevation_ = Field(this, "ElevationField", "Antenna elevation, degrees (empty = 0, the horizon)", 80);
  // The placeholder is only drawn: text() stays empty, and the empty string is what ElevationLeft
  // hands to the core.
  elevation_->setPlaceholderText(QStringLiteral("0"));
  distance_ = new QLabel(this);
  distance_->setObjectName(QStringLiteral("DistanceLabel"));
  distance_->setGeometry(8, 106, 134, 18);
  go_ = new QPushButton(QStringLiteral("Go"), this);
  go_->setObjectName(QStringLiteral("GoButton"));
  go_->setGeometry(64, 128, 78, 21);
  go_->setAutoDefault(false);
  setTabOrder(name_, longitude_);
  setTabOrder(longitude_, latitude_);
  setTabOrder(latitude_, elevation_);
  setTabOrder(elevation_, go_);

  connect(name_, &QLineEdit::textChanged, this, [this] {
    const QString cut = QString::fromStdString(FixedPointEntry::NameAfterEdit(name_->text().toStdString()));
    // Setting the text emits textChanged again. The comparison ends that recursion as soon as the
    // core's rule returns the name unchanged.
    if (cut != name_->text()) name_->setText(cut);
  });
  connect(name_, &QLineEdit::returnPressed, this, [this] {
    NameLeft();
    longitude_->setFocus(Qt::OtherFocusReason);
  });
  connect(longitude_, &QLineEdit::returnPressed, this, [this] {
    if (LongitudeLeft()) latitude_->setFocus(Qt::OtherFocusReason);
  });
  connect(latitude_, &QLineEdit::returnPressed, this, [this] {
    // Enter skips the elevation field, which may stay empty; Tab still stops there, as the tab
    // order runs latitude, elevation, button.
    if (LatitudeLeft()) go_->setFocus(Qt::OtherFocusReason);
  });
  connect(elevation_, &QLineEdit::returnPressed, this, [this] {
    if (ElevationLeft()) go_->setFocus(Qt::OtherFocusReason);
  });
  connect(go_, &QPushButton::clicked, this, [this] { Go(); });
  for (QLineEdit* e : {name_, longitude_, latitude_, elevation_}) e->installEventFilter(this);

  // Registered last, when the controls a request would touch already exist.
  core_.AddListener(this);
}

// The core was given a plain pointer to this window, so it is withdrawn here. The core must
// therefore outlive the window.
FixedPointWindow::~FixedPointWindow() { core_.RemoveListener(this); }

void FixedPointWindow::ShowAtDefaultPlace() {
  move(kDefaultLeft, kDefaultTop);
  show();
  // The frame can be measured only after show(). The outer height is 151 + 27 = 178; a frame of 8
  // by 27 leaves the client area at 150 by 151.
  ui::HoldOuterSize(*this, QSize(158, kClientHeight + 27));
  // Refreshed at each opening, since the station's coordinates may have changed while the window
  // was hidden.
  ShowDistance();
  raise();
  activateWindow();
}

// The core asks for this window through its listeners; requests other than these two are ignored
// here.
void FixedPointWindow::WindowRequested(WindowRequest request) {
  if (request == WindowRequest::ShowFixedPointWindow) ShowAtDefaultPlace();
  if (request == WindowRequest::HideFixedPointWindow) hide();
}

bool FixedPointWindow::eventFilter(QObject* watched, QEvent* event) {
  // While Refused is at work, its own focus changes must not start another check.
  if (event->type() == QEvent::FocusOut && !checking_) {
    // Leaving a field runs its check; a focus change to a message box or another
    // window (the user looks elsewhere) is not leaving the field.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == name_) NameLeft();
      if (watched == longitude_) LongitudeLeft();
      if (watched == latitude_) LatitudeLeft();
      if (watched == elevation_) ElevationLeft();
    }
  }
  // The event is passed on after the check, so the field still does its own focus handling.
  return QWidget::eventFilter(watched, event);
}

void FixedPointWindow::NameLeft() {
  const QString name = QString::fromStdString(FixedPointEntry::NameAfterExit(name_->text().toStdString()));
  if (name != name_->text()) name_->setText(name);
}

// The result is always false, which lets the callers write "taken || Refused(field)": the box
// appears only after a failed check, and the whole expression still says whether the value was
// taken. checking_ covers the focus return too, because that can take the focus from a
// neighbouring empty field and would set off its check.
bool FixedPointWindow::Refused(QLineEdit* field) {
  checking_ = true;
  ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
  field->clear();
  field->setFocus(Qt::OtherFocusReason);
  checking_ = false;
  return false;
}

bool FixedPointWindow::LongitudeLeft() {
  const bool taken = core_.FixedPoint().TakeLongitude(longitude_->text().toStdString());
  // Updated before a possible refusal, as the message box holds this method up until it is closed.
  ShowDistance();
  return taken || Refused(longitude_);
}

bool FixedPointWindow::LatitudeLeft() {
  const bool taken = core_.FixedPoint().TakeLatitude(latitude_->text().toStdString());
  ShowDistance();
  return taken || Refused(latitude_);
}

// No distance update is needed, because the distance is worked out from the two coordinates and
// the station's place alone.
bool FixedPointWindow::ElevationLeft() {
  return core_.FixedPoint().TakeElevation(elevation_->text().toStdString()) || Refused(elevation_);
}

// Both ends are read afresh: the place from the core's entry and the station from its current
// state, so nothing is cached here.
void FixedPointWindow::ShowDistance() {
  const StationState& station = core_.State();
  distance_->setText(QString::fromStdString(
      FixedPointEntry::DistanceText(core_.FixedPoint().From(station.QthLongitude, station.QthLatitude))));
}

// Only the name is passed. Coordinates and elevation reached the core's entry when their fields
// were checked, so text set in those fields without a check has no effect here.
void FixedPointWindow::Go() { core_.GoToFixedPoint(name_->text().toStdString()); }

}  // namespace zabs
