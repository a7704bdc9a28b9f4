// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calibration window (Track > Calibration...): a view of the station core's
// calibration runs. The operator chooses a procedure and a source, starts and stops
// a run and reads its status words; two plots show the scan going on, else the last
// (or the selected) result's scan with its fit; a list holds this session's results
// and the words say what the selected one found. "Apply..." puts what a result found
// in force over the model applied already, "Remove model" takes the model away, each
// after a question showing the terms before and after. The window renders and
// forwards only: the texts, the plots' scales and what to apply are decided in
// calibration/CalibrationWords.h and calibration/ScanPlot.h. One window, made once
// by the program's start, shown when asked for.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <optional>
#include <vector>

#include "calibration/ScanPlot.h"
#include "station/StationCore.h"

namespace zabs {

// One sweep of a cross scan drawn with QPainter: the readings as points, the fitted
// curve, its centre, the axes with labelled ticks.
class ScanPlotView : public QWidget {
 public:
  explicit ScanPlotView(QWidget* parent = nullptr);
  void SetPlot(calibration::ScanPlot plot);
  const calibration::ScanPlot& Plot() const { return plot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  calibration::ScanPlot plot_;
};

class CalibrationWindow : public QWidget, public StationListener {
  Q_OBJECT

 public:
  explicit CalibrationWindow(StationCore& core, QWidget* parent = nullptr);
  ~CalibrationWindow() override;

  static constexpr const char* kTitle = "Calibration";

  // Shows the window, brought to the front, with the station's state now.
  void Open();

  // StationListener
  void ViewChanged() override;
  void CalibrationEnded(bool done, const std::string& line) override;

 private:
  void Render();
  void RenderResults(const calibration::CalibrationProgress& progress);
  void ReadDish();
  std::optional<std::size_t> SelectedResult() const;
  void Start();
  void Apply();
  void RemoveModel();

  StationCore& core_;
  QComboBox* procedure_ = nullptr;
  QComboBox* source_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* scanCaption_ = nullptr;
  ScanPlotView* azPlot_ = nullptr;
  ScanPlotView* elPlot_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QLabel* findings_ = nullptr;
  QLabel* model_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* remove_ = nullptr;
  std::vector<double> shownResults_;  // the results listed, by their times
  double dish_ = 0;                   // the [Calibration] dish, metres
};

}  // namespace zabs
