#pragma once
// TTrackDataForm: the tracking data window. It computes the chosen celestial target
// (the Sun, Cassiopeia, Cygnus or the Moon on a band) for the present UTC instant,
// keeps the last 20 results as a table, newest on top, and feeds each result to the
// main window as the pointing target.

#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "astro/TrackResult.h"

namespace zabs {

class TMainForm;

class TTrackDataForm : public QWidget {
  Q_OBJECT

 public:
  explicit TTrackDataForm(TMainForm& mainForm, QWidget* parent = nullptr);

  static constexpr int kMaxRows = 20;

  QTreeWidget* ListView = nullptr;
  QTimer* Timer1 = nullptr;
  // False while the first row after showing the window is computed: that row has no
  // earlier Moon distance, so its Doppler shift has no meaning.
  bool ShiftValid = false;
  // The Moon's geocentric centre distance of the computation before the current
  // one, km; 0 before the first.
  double PreviousMoonCentreDistance = 0;
  // The last computed position and EME figures.
  TrackResult Track;

  // Starts a fresh table: clears it, computes the first row, starts Timer1 at the
  // tracking interval and shows the target in the main window's labels.
  void FormShow();
  // Computes the marked target for now and adds a row. Returns false, adding nothing
  // and leaving the result as it was, when no target command is marked.
  bool Berechnen();
  // Inserts a row at the top, dropping the 20th row of a full table.
  void AddItemToListView(const QString& azimuth, const QString& elevation, double utc,
                         const QString& gha, const QString& dec, const QString& shift,
                         const QString& attenuation, const QString& distance);
  // The recalculation: a new row, the new pointing target, and a pointing step when
  // tracking is on and the target is above the horizon.
  void Timer1Timer();

  // Closes the window if it is open, puts it at its designed place and shows it
  // (which starts a fresh table).
  void ShowAnew();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTargetInMainWindow();

  TMainForm& main_;
  double lastUtc_ = 0;  // the UTC instant of the last computed row
};

}  // namespace zabs
