#include "app/TrackDataUnit.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/FormSize.h"
#include "app/Glyphs.h"
#include "app/MainUnit.h"
#include "app/TimeText.h"
#include "astro/AstroMath.h"
#include "astro/Ephemeris.h"
#include "astro/TrackRow.h"
#include "rotor/Decoding.h"

namespace zabs {
namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TTrackDataForm::TTrackDataForm(TMainForm& mainForm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      main_(mainForm) {
  setObjectName(QStringLiteral("TrackDataForm"));
  setFont(ui::WindowFont());
  resize(500, 132);

  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setUniformRowHeights(true);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setStyleSheet(QStringLiteral(
      "QTreeWidget { background: white; }"
      "QTreeWidget::item { padding: 0px 1px; border-right: 1px solid #c0c0c0;"
      " border-bottom: 1px solid #c0c0c0; }"));
  // A cell too narrow for its text shows as much as fits, as a classic list view
  // does, rather than an ellipsis in place of the date's year.
  ListView->setTextElideMode(Qt::ElideNone);
  const QStringList titles = {QStringLiteral("Date"),      QStringLiteral("Time"),
                              QStringLiteral("Azimut"),    QStringLiteral("Elevation"),
                              QStringLiteral("GHA"),       QStringLiteral("DEC"),
                              QStringLiteral("Shift"),     QStringLiteral("Attenuation"),
                              QStringLiteral("Distance")};
  const int widths[] = {60, 55, 50, 50, 50, 50, 50, 50, 55};
  ListView->setColumnCount(static_cast<int>(titles.size()));
  ListView->setHeaderLabels(titles);
  ListView->header()->setStretchLastSection(false);
  // The designed widths, or a header's own width where its title needs more
  // ("Attenuation"); the columns still fit the window's width.
  for (int i = 0; i < titles.size(); ++i) {
    ListView->setColumnWidth(i, std::max(widths[i], ListView->header()->sectionSizeHint(i)));
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ListView);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &TTrackDataForm::Timer1Timer);
}

void TTrackDataForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TTrackDataForm::ShowAnew() {
  if (isVisible()) close();
  move(287, 61);
  show();
  resize(ui::ClientSizeForOuter(*this, QSize(500, 132)));
}

void TTrackDataForm::FormShow() {
  ListView->clear();
  PreviousMoonCentreDistance = 0;
  ShiftValid = false;
  const bool computed = Berechnen();
  // An interval of 0 (only the settings file can give it) recalculates once a second.
  const int seconds = std::max<int>(1, main_.Station.TrackInterval);
  Timer1->start(seconds * 1000);
  ShiftValid = true;
  if (!computed) return;  // no target marked: the target stays as it was
  main_.Station.AzTarget = Track.Azimuth;
  main_.Station.ElTarget = Track.Elevation;
  main_.ColourTargetLabels(Track.Elevation > 0);
  ShowTargetInMainWindow();
}

bool TTrackDataForm::Berechnen() {
  const double utc = main_.Time.LocalNow() + UTCOffset(main_.Time);
  // The target whose command carries the check mark, in this order of precedence.
  StationState row = main_.Station;
  row.TargetKind = TargetKind::None;
  if (main_.Cassiopeia->isChecked()) {
    row.TargetKind = TargetKind::Cassiopeia;
  } else if (main_.Cygnus->isChecked()) {
    row.TargetKind = TargetKind::Cygnus;
  } else if (main_.Sun->isChecked()) {
    row.TargetKind = TargetKind::Sun;
  } else if (main_.On144->isChecked() || main_.On432->isChecked() || main_.On1296->isChecked() ||
             main_.On2304->isChecked() || main_.On5760->isChecked() ||
             main_.On10368->isChecked()) {
    row.TargetKind = TargetKind::Moon;
  }
  // The radial Doppler term rests on the real time since the previous row, so a
  // changed interval or a late timer never distorts it; the first row has no
  // previous one and its shift is not shown.
  const double intervalSeconds = PreviousMoonCentreDistance > 0
                                     ? (utc - lastUtc_) * 86400.0
                                     : static_cast<double>(row.TrackInterval);
  // The same computation as every other row of the program (the ephemeris tool's).
  if (!ComputeTrackTarget(row, utc, intervalSeconds, PreviousMoonCentreDistance, Track)) {
    return false;
  }
  const TargetKind kind = row.TargetKind;
  lastUtc_ = utc;
  const TrackRowCells cells = TrackRowCellTexts(kind, Track, ShiftValid);
  AddItemToListView(Qs(cells.Azimut), Qs(cells.Elevation), utc, Qs(cells.Gha), Qs(cells.Dec),
                    Qs(cells.Shift), Qs(cells.Attenuation), Qs(cells.Distance));
  return true;
}

void TTrackDataForm::AddItemToListView(const QString& azimuth, const QString& elevation, double utc,
                                       const QString& gha, const QString& dec, const QString& shift,
                                       const QString& attenuation, const QString& distance) {
  while (ListView->topLevelItemCount() >= kMaxRows) {
    delete ListView->takeTopLevelItem(kMaxRows - 1);
  }
  auto* item = new QTreeWidgetItem(QStringList{ui::UtcDateCellText(utc),
                                               ui::UtcTimeText(utc).left(10), azimuth, elevation,
                                               gha, dec, shift, attenuation, distance});
  for (int c = 2; c < ListView->columnCount(); ++c) {
    item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  ListView->insertTopLevelItem(0, item);
}

void TTrackDataForm::Timer1Timer() {
  PreviousMoonCentreDistance = Track.MoonCentreDistance;
  if (!Berechnen()) return;  // no target marked: the target stays as it was
  StationState& st = main_.Station;
  st.AzTarget = Track.Azimuth;
  st.ElTarget = Track.Elevation;
  if (Track.Elevation > 0) {
    main_.ColourTargetLabels(true);
    if (st.TrackingActive) main_.TrackingObject();
  } else {
    // A target below the horizon is shown but not pointed at.
    main_.ColourTargetLabels(false);
  }
  ShowTargetInMainWindow();
}

void TTrackDataForm::ShowTargetInMainWindow() {
  main_.TrackAzLabel->setText(Qs(TargetLabelText(true, Track.Azimuth, 1)));
  main_.TrackElLabel->setText(Qs(TargetLabelText(false, Track.Elevation, 1)));
}

}  // namespace zabs
