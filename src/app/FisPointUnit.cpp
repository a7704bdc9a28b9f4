/*
 * Turns a typed place into a pointing target for the station. Enter in a field and loss of focus
 * both lead to the same exit checks; a coordinate that passes is stored as a number with a flag
 * beside it. "Go" works from those stored numbers and flags, not from the coordinate fields' text,
 * then writes the direction to the main window's labels and station record. While a refusal is
 * being shown, checking_ keeps the event filter from starting further checks.
 */
#include "app/FisPointUnit.h"

#include <QEvent>
#include <QKeyEvent>

#include "app/Dialogs.h"
#include "app/FormSize.h"
#include "app/Glyphs.h"
#include "app/MainUnit.h"
#include "astro/Ephemeris.h"
#include "common/NumberText.h"
#include "rotor/Decoding.h"

namespace zabs {
namespace {

constexpr int kNameLength = 10;

// Bold is set before adjustSize, so the label is measured with the wider letters and its text is
// not cut off.
QLabel* BoldLabel(const QString& text, QWidget* parent, int left, int top) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->move(left, top);
  l->adjustSize();
  return l;
}

}  // namespace

TFixPointForm::TFixPointForm(TMainForm& mainForm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      main_(mainForm) {
  setObjectName(QStringLiteral("FixPointForm"));
  setWindowTitle(QStringLiteral(" Fixpoint"));
  setFont(ui::WindowFont());
  // Outer size 158 x 130 with a small tool-window frame: the client area is what
  // remains inside the frame and title bar.
  setFixedSize(150, 103);

  Label1 = BoldLabel(QStringLiteral("Name = "), this, 8, 12);
  Label2 = BoldLabel(QStringLiteral("Long. = "), this, 8, 36);
  Label3 = BoldLabel(QStringLiteral("Lat. = "), this, 8, 60);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setToolTip(QStringLiteral("Object Name"));
  Edit1->setGeometry(64, 8, 78, 21);
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setToolTip(QStringLiteral("Object Longitude  (+ = West)"));
  Edit2->setGeometry(64, 32, 78, 21);
  Edit3 = new QLineEdit(this);
  Edit3->setObjectName(QStringLiteral("Edit3"));
  Edit3->setToolTip(QStringLiteral("Object Latitude  (+ = North)"));
  Edit3->setGeometry(64, 56, 78, 21);
  BitBtn1 = new QPushButton(QStringLiteral("Go"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(64, 80, 78, 21);
  BitBtn1->setAutoDefault(false);
  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, Edit3);
  setTabOrder(Edit3, BitBtn1);

  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit1KeyPress(); });
  connect(Edit2, &QLineEdit::returnPressed, this, [this] { Edit2KeyPress(); });
  connect(Edit3, &QLineEdit::returnPressed, this, [this] { Edit3KeyPress(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
  // Without the filter, a field left by Tab or mouse would go unchecked; only Enter has its own
  // connection.
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->installEventFilter(this);
}

void TFixPointForm::ShowAtDesignedPlace() {
  move(259, 177);
  show();
  // This follows show() because the frame's size is not known earlier. A frame adding 8 by 27
  // gives 158 - 8 = 150 by 130 - 27 = 103, the constructor's size; another frame gives another
  // client size.
  ui::HoldOuterSize(*this, QSize(158, 130));
  raise();
  activateWindow();
}

bool TFixPointForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !checking_) {
    // Leaving a field runs its check; a focus change to a message box or another
    // window (the user looks elsewhere) is not leaving the field.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      if (watched == Edit1) Edit1Exit();
      if (watched == Edit2) Edit2Exit();
      if (watched == Edit3) Edit3Exit();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// setText emits textChanged again, so a cut re-enters this method once. An 11-character name is
// cut to 10, and the nested call finds 10 and stops.
void TFixPointForm::Edit1Change() {
  if (Edit1->text().size() > kNameLength) Edit1->setText(Edit1->text().left(kNameLength));
}

void TFixPointForm::Edit1Exit() {
  if (Edit1->text().isEmpty()) Edit1->setText(QStringLiteral("FixPoint"));
}

// Moving the focus sends Edit1 a FocusOut, so Edit1Exit runs a second time; by then the name is
// not empty and nothing changes.
void TFixPointForm::Edit1KeyPress() {
  Edit1Exit();
  Edit2->setFocus(Qt::OtherFocusReason);
}

bool TFixPointForm::CheckCoordinate(QLineEdit* field, double lowest, double highest,
                                    double& accepted, bool& flag) {
  const auto value = ParseNumberInRange(field->text().toStdString(), lowest, highest);
  if (value) {
    accepted = *value;
    flag = true;
    return true;
  }
  flag = false;  // the last accepted value stays stored but is not used
  // Set before the focus goes back: if the user tabbed from longitude to latitude, returning to
  // longitude takes the focus from the still empty latitude field, whose check would otherwise
  // raise a second warning.
  checking_ = true;
  ui::WarningBox(this, QStringLiteral("InputError!"));
  field->clear();
  field->setFocus(Qt::OtherFocusReason);
  checking_ = false;
  return false;
}

// The range admits both ways of writing an eastern longitude: 13 degrees east can be entered as
// -13 or as 347.
bool TFixPointForm::Edit2Exit() {
  return CheckCoordinate(Edit2, -180, 360, AcceptedLongitude, LongitudeAccepted);
}

// A refused value keeps the focus in Edit2. An accepted one is checked again by the FocusOut that
// setFocus causes, with the same text.
void TFixPointForm::Edit2KeyPress() {
  if (Edit2Exit()) Edit3->setFocus(Qt::OtherFocusReason);
}

bool TFixPointForm::Edit3Exit() {
  return CheckCoordinate(Edit3, -90, 90, AcceptedLatitude, LatitudeAccepted);
}

void TFixPointForm::Edit3KeyPress() {
  if (Edit3Exit()) BitBtn1->setFocus(Qt::OtherFocusReason);
}

// Does nothing until both coordinates have been accepted. It changes the target but not the
// tracking state: if tracking is on, the next poll tick points at the new place.
void TFixPointForm::BitBtnClick() {
  if (!LongitudeAccepted || !LatitudeAccepted) return;
  StationState& st = main_.Station;
  // The station's coordinates are read at each click, so a changed QTH counts from the next "Go"
  // and not before.
  const Horizontal h = FixedPointDirection(AcceptedLongitude, AcceptedLatitude, st.QthLongitude, st.QthLatitude);
  ResultAzimuth = h.Azimuth;
  ResultElevation = h.Elevation;
  main_.ColourTargetLabels(h.Elevation > 0);
  main_.ObjektLabel->setText(QStringLiteral("Object = ") + Edit1->text());
  // Replacing the placeholder text also matters to UtcTimerTimer, which updates the start and stop
  // commands only once this label shows a target.
  main_.TrackAzLabel->setText(QString::fromStdString(TargetLabelText(true, h.Azimuth, 2)));
  main_.TrackElLabel->setText(QString::fromStdString(TargetLabelText(false, h.Elevation, 2)));
  hide();
  st.AzTarget = h.Azimuth;
  st.ElTarget = h.Elevation;
}

}  // namespace zabs
