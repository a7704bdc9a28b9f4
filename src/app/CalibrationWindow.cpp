// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CalibrationWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Dialogs.h"
#include "app/Glyphs.h"
#include "calibration/CalibrationWords.h"
#include "common/NumberText.h"
#include "settings/CalibrationSection.h"

namespace zabs {

namespace {

namespace cal = calibration;

// The order here is the order of the rows in the combo boxes: the constructor fills them from
// these arrays and Start() turns the row back into an entry. A new entry also needs a higher clamp
// limit in Start().
constexpr cal::Procedure kProcedures[] = {cal::Procedure::CrossScan, cal::Procedure::SunNoise,
                                          cal::Procedure::PointingModel};
constexpr cal::CalibrationSource kSources[] = {cal::CalibrationSource::Sun, cal::CalibrationSource::Moon,
                                               cal::CalibrationSource::CasA, cal::CalibrationSource::CygA};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Joins with line breaks between the entries and none at the end; an empty list gives an empty
// text.
QString Lines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << Q(line);
  return list.join(QLatin1Char('\n'));
}

const QColor kPointColour(0, 0, 128);
const QColor kCurveColour(192, 0, 0);
const QColor kCentreColour(0, 128, 0);
const QColor kGridColour(224, 224, 224);

}  // namespace

ScanPlotView::ScanPlotView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(300, 210);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// update() only schedules a repaint, so setting plots repeatedly before the event loop runs costs
// one painting.
void ScanPlotView::SetPlot(cal::ScanPlot plot) {
  plot_ = std::move(plot);
  update();
}

// Paints from back to front: title, grid, frame, then centre line, curve and points, so the data
// lies over the grid. It stops early when the area is too small, there are no readings or an axis
// has no extent.
void ScanPlotView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::white);
  const QFontMetrics fm(font());
  // The sample text sets a least width for the label column, so short labels don't shift the plot;
  // longer ones widen it.
  int labelWidth = fm.horizontalAdvance(QStringLiteral("-00.0"));
  for (const cal::PlotTick& t : plot_.YTicks)
    labelWidth = std::max(labelWidth, fm.horizontalAdvance(Q(t.Label)));
  // The margins hold the texts around the plot. With a font height of 14 in a widget 210 high, the
  // area starts at y 22 and is 154 high, leaving 34 below for the tick labels and the axis title.
  const QRect area(labelWidth + 10, fm.height() + 8, width() - labelWidth - 22,
                   height() - 3 * fm.height() - 14);
  p.setPen(Qt::black);
  p.drawText(QRect(area.left(), 2, area.width(), fm.height() + 4), Qt::AlignLeft | Qt::AlignVCenter,
             Q(plot_.Title) + QStringLiteral(", dB"));
  if (area.width() < 20 || area.height() < 20) return;
  if (plot_.Points.empty()) {
    p.setPen(Qt::gray);
    p.drawRect(area);
    p.drawText(area, Qt::AlignCenter, QStringLiteral("No readings"));
    return;
  }
  const double xSpan = plot_.XMax - plot_.XMin;
  const double ySpan = plot_.YMax - plot_.YMin;
  // Written as a negated comparison so that NaN is turned away as well as zero and negative spans,
  // before px and py divide by them.
  if (!(xSpan > 0) || !(ySpan > 0)) return;
  // Linear map from data to pixels: with XMin -2 and XMax 2, x = 1 lands three quarters along the
  // width. py subtracts from the bottom because widget y grows downwards.
  auto px = [&](double x) { return area.left() + (x - plot_.XMin) / xSpan * area.width(); };
  auto py = [&](double y) { return area.bottom() - (y - plot_.YMin) / ySpan * area.height(); };

  // Grid and ticks.
  for (const cal::PlotTick& t : plot_.XTicks) {
    const double x = px(t.Value);
    p.setPen(kGridColour);
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    p.setPen(Qt::black);
    p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
    const int w = fm.horizontalAdvance(Q(t.Label));
    // Drawing at a point sets the text's baseline, so the ascent is added to bring the top of the
    // label 5 pixels below the area.
    p.drawText(QPointF(x - w / 2.0, area.bottom() + 5 + fm.ascent()), Q(t.Label));
  }
  for (const cal::PlotTick& t : plot_.YTicks) {
    const double y = py(t.Value);
    p.setPen(kGridColour);
    p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.setPen(Qt::black);
    p.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
    const int w = fm.horizontalAdvance(Q(t.Label));
    // Subtracting the label's own width right-aligns the column, 6 pixels left of the axis.
    p.drawText(QPointF(area.left() - 6 - w, y + fm.ascent() / 2.0 - 1), Q(t.Label));
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(area);
  const QString xTitle = QStringLiteral("offset, degrees of sky");
  p.drawText(QRect(area.left(), area.bottom() + 6 + fm.height(), area.width(), fm.height() + 2),
             Qt::AlignHCenter | Qt::AlignVCenter, xTitle);

  p.save();
  // The clip cuts off curve and points that fall outside the axis ranges; moving its left and top
  // in by one pixel keeps the frame lines there uncovered.
  p.setClipRect(area.adjusted(1, 1, 0, 0));
  if (plot_.Centre) {
    QPen pen(kCentreColour, 1, Qt::DashLine);
    p.setPen(pen);
    const double x = px(*plot_.Centre);
    p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
  }
  // A line needs two samples, so a scan without a fitted curve shows its points alone.
  if (plot_.Curve.size() > 1) {
    QPainterPath path;
    path.moveTo(px(plot_.Curve.front().Offset), py(plot_.Curve.front().PowerDb));
    for (const cal::ScanSample& s : plot_.Curve) path.lineTo(px(s.Offset), py(s.PowerDb));
    p.setPen(QPen(kCurveColour, 1.5));
    p.drawPath(path);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(kPointColour);
  for (const cal::ScanSample& s : plot_.Points) p.drawEllipse(QPointF(px(s.Offset), py(s.PowerDb)), 2.5, 2.5);
  // Ends the clip and brings back the pen and brush from before save().
  p.restore();
  if (plot_.Centre) {
    p.setPen(kCentreColour);
    const QString text = QStringLiteral("centre ") + Q(FormatFixed(*plot_.Centre, 2)) + QChar(0x00B0);
    p.drawText(QRect(area.left() + 4, area.top() + 2, area.width() - 8, fm.height() + 2), Qt::AlignRight,
               text);
  }
}

// Builds the widgets, connects them and registers with the core. The window holds only a reference
// to the core, which must therefore outlive it.
CalibrationWindow::CalibrationWindow(StationCore& core, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      core_(core) {
  setObjectName(QStringLiteral("CalibrationWindow"));
  setWindowTitle(QString::fromLatin1(kTitle));
  setFont(ui::WindowFont());
  auto* layout = new QVBoxLayout(this);

  auto* controls = new QHBoxLayout;
  procedure_ = new QComboBox(this);
  procedure_->setObjectName(QStringLiteral("ProcedureBox"));
  for (cal::Procedure p : kProcedures) procedure_->addItem(QString::fromLatin1(cal::ProcedureTitle(p)));
  source_ = new QComboBox(this);
  source_->setObjectName(QStringLiteral("SourceBox"));
  for (cal::CalibrationSource s : kSources) source_->addItem(QString::fromLatin1(cal::SourceTitle(s)));
  start_ = new QPushButton(QStringLiteral("Start"), this);
  start_->setObjectName(QStringLiteral("StartButton"));
  stop_ = new QPushButton(QStringLiteral("Stop"), this);
  stop_->setObjectName(QStringLiteral("StopButton"));
  controls->addWidget(new QLabel(QStringLiteral("Procedure"), this));
  controls->addWidget(procedure_);
  controls->addSpacing(8);
  controls->addWidget(new QLabel(QStringLiteral("Source"), this));
  controls->addWidget(source_);
  controls->addSpacing(8);
  controls->addWidget(start_);
  controls->addWidget(stop_);
  controls->addStretch(1);
  layout->addLayout(controls);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("RunStatus"));
  status_->setWordWrap(true);
  layout->addWidget(status_);

  scanCaption_ = new QLabel(this);
  scanCaption_->setObjectName(QStringLiteral("ScanCaption"));
  layout->addWidget(scanCaption_);
  auto* plots = new QHBoxLayout;
  azPlot_ = new ScanPlotView(this);
  azPlot_->setObjectName(QStringLiteral("AzimuthPlot"));
  elPlot_ = new ScanPlotView(this);
  elPlot_->setObjectName(QStringLiteral("ElevationPlot"));
  plots->addWidget(azPlot_);
  plots->addWidget(elPlot_);
  // Stretch 3 here against 1 for the results list gives the plots the larger share of spare
  // height.
  layout->addLayout(plots, 3);

  results_ = new QTreeWidget(this);
  results_->setObjectName(QStringLiteral("ResultsList"));
  results_->setRootIsDecorated(false);
  results_->setUniformRowHeights(true);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  QStringList headers;
  for (const std::string& h : cal::ResultHeaders()) headers << Q(h);
  results_->setHeaderLabels(headers);
  results_->header()->setStretchLastSection(false);
  results_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  results_->setMinimumHeight(90);
  layout->addWidget(results_, 1);

  findings_ = new QLabel(this);
  findings_->setObjectName(QStringLiteral("Findings"));
  findings_->setWordWrap(true);
  findings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  findings_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(findings_);

  auto* modelRow = new QHBoxLayout;
  model_ = new QLabel(this);
  model_->setObjectName(QStringLiteral("ModelInForce"));
  model_->setWordWrap(true);
  apply_ = new QPushButton(QStringLiteral("Apply..."), this);
  apply_->setObjectName(QStringLiteral("ApplyButton"));
  remove_ = new QPushButton(QStringLiteral("Remove model"), this);
  remove_->setObjectName(QStringLiteral("RemoveModelButton"));
  modelRow->addWidget(model_, 1);
  modelRow->addWidget(apply_);
  modelRow->addWidget(remove_);
  layout->addLayout(modelRow);

  connect(start_, &QPushButton::clicked, this, [this] { Start(); });
  connect(stop_, &QPushButton::clicked, this, [this] { core_.StopCalibration("stopped by the operator"); });
  connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
  connect(remove_, &QPushButton::clicked, this, [this] { RemoveModel(); });
  // Choosing another row changes the plots, the findings and whether Apply is enabled, so the
  // whole view is rendered again.
  connect(results_, &QTreeWidget::itemSelectionChanged, this, [this] { Render(); });
  resize(780, 660);
  // Registered last, so that a callback from the core finds every widget in place.
  core_.AddListener(this);
}

// Without this the core would keep a pointer to a destroyed window and call it on its next change.
CalibrationWindow::~CalibrationWindow() { core_.RemoveListener(this); }

// A hidden window skips the core's notices, so its contents may be out of date; they are refreshed
// before it is shown.
void CalibrationWindow::Open() {
  ReadDish();
  Render();
  show();
  raise();
  activateWindow();
}

void CalibrationWindow::ViewChanged() {
  if (isVisible()) Render();
}

// The arguments are not needed: Render() takes the outcome from CalibrationNow(). The dish is read
// first because the result's words use it.
void CalibrationWindow::CalibrationEnded(bool, const std::string&) {
  if (!isVisible()) return;
  ReadDish();
  Render();
}

// Loads the settings file, so it runs on opening, starting and ending a run and not in Render(),
// which runs on every view change.
void CalibrationWindow::ReadDish() {
  dish_ = LoadCalibrationSettings(core_.SettingsFile()).Settings.DishDiameter;
}

// The row number doubles as the index into progress.Results, since RenderResults() lists them in
// that order. The core's list may have changed since, so callers check the index against its size.
std::optional<std::size_t> CalibrationWindow::SelectedResult() const {
  const QList<QTreeWidgetItem*> selected = results_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const int row = results_->indexOfTopLevelItem(selected.front());
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// Results are recognised by their Utc values. When these are unchanged the list is left alone,
// which keeps the operator's selection and scroll position through frequent view changes.
void CalibrationWindow::RenderResults(const cal::CalibrationProgress& progress) {
  std::vector<double> times;
  for (const cal::CalibrationResult& r : progress.Results) times.push_back(r.Utc);
  if (times == shownResults_) return;
  // Comparing the last time as well catches a new result when the count stays equal: from {100,
  // 200} to {200, 300} counts as grown. back() on shownResults_ is reached only when times is not
  // empty and no longer than it, so it has an element.
  const bool grew =
      times.size() > shownResults_.size() || (!times.empty() && times.back() != shownResults_.back());
  shownResults_ = times;
  // clear() and setCurrentItem() would otherwise signal a selection change and enter Render()
  // again while the list is half filled.
  const QSignalBlocker quiet(results_);
  // Has to be read before clear(), which drops the selection.
  const std::optional<std::size_t> before = SelectedResult();
  results_->clear();
  for (const cal::CalibrationResult& r : progress.Results) {
    QStringList cells;
    for (const std::string& c : cal::ResultCells(r)) cells << Q(c);
    results_->addTopLevelItem(new QTreeWidgetItem(cells));
  }
  // A new result is selected; else the row chosen stays.
  const int count = results_->topLevelItemCount();
  // With three results shown and row 0 chosen, a fourth moves the selection to row 3. If nothing
  // is new, row 0 stays.
  int row = grew || !before ? count - 1 : static_cast<int>(*before);
  // A shorter list pulls the row back to its last entry; an empty one gives -1, and nothing is
  // selected.
  if (row >= count) row = count - 1;
  if (row >= 0) results_->setCurrentItem(results_->topLevelItem(row));
}

// Brings every widget in line with one snapshot of the core's progress. It can be called at any
// time and changes nothing in the core.
void CalibrationWindow::Render() {
  const cal::CalibrationProgress progress = core_.CalibrationNow();
  const bool running = progress.Running;
  status_->setText(Q(cal::RunStatusWords(progress)));
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  procedure_->setEnabled(!running);
  source_->setEnabled(!running);
  // Must come before SelectedResult(): it may move the selection, and with its signals blocked no
  // later call would correct the plots and findings.
  RenderResults(progress);

  const std::optional<std::size_t> selected = SelectedResult();
  const cal::ShownScan shown = cal::ScanToShow(progress, selected);
  scanCaption_->setText(Q(shown.Caption));
  azPlot_->SetPlot(shown.Az);
  elPlot_->SetPlot(shown.El);

  const cal::PointingError& inForce = core_.PointingModel();
  model_->setText(QStringLiteral("Pointing model in force: ") + Q(cal::ModelSummary(inForce)));
  remove_->setEnabled(!running && !cal::IsNoModel(inForce));
  if (selected && *selected < progress.Results.size()) {
    const cal::CalibrationResult& r = progress.Results[*selected];
    findings_->setText(Lines(cal::ResultWords(r, dish_)));
    // The plan is made here only to learn whether there is something to apply. Apply() makes its
    // own from the state at the time of the click.
    apply_->setEnabled(!running && cal::PlanApply(inForce, r).Ok);
  } else {
    findings_->setText(QString());
    apply_->setEnabled(false);
  }
}

void CalibrationWindow::Start() {
  // An empty combo box selection is -1 and becomes 0; the upper limits are the last indexes of the
  // two arrays.
  const auto procedure = kProcedures[std::clamp(procedure_->currentIndex(), 0, 2)];
  const auto source = kSources[std::clamp(source_->currentIndex(), 0, 3)];
  ReadDish();
  // An empty text means the run started; otherwise it is the reason for the refusal. Render()
  // follows in both cases.
  const std::string why = core_.StartCalibration(procedure, source);
  if (!why.empty()) ui::WarningBox(this, QStringLiteral("The calibration did not start: ") + Q(why));
  Render();
}

// Takes progress, selection and model afresh, because they may differ from what the button was
// drawn with.
void CalibrationWindow::Apply() {
  const cal::CalibrationProgress progress = core_.CalibrationNow();
  const std::optional<std::size_t> selected = SelectedResult();
  if (!selected || *selected >= progress.Results.size()) return;
  const cal::ApplyPlan plan = cal::PlanApply(core_.PointingModel(), progress.Results[*selected]);
  if (!plan.Ok) {
    ui::WarningBox(this, QStringLiteral("Nothing to apply: ") + Q(plan.Why));
    return;
  }
  // The plan is fixed before the question, so the model put in force is the one whose terms the
  // operator confirmed, even if the view changes while the box is open.
  if (!ui::QuestionBox(this, QStringLiteral("Apply pointing model"), Q(plan.Confirmation))) return;
  const std::string why = core_.ApplyPointingModel(plan.After);
  if (!why.empty()) ui::WarningBox(this, QStringLiteral("The pointing model was not applied: ") + Q(why));
  Render();
}

// An empty question means there is nothing to remove. Removal goes the same way as Apply(), with a
// default-constructed PointingError as the new model.
void CalibrationWindow::RemoveModel() {
  const std::string question = cal::RemoveConfirmation(core_.PointingModel());
  if (question.empty()) return;
  if (!ui::QuestionBox(this, QStringLiteral("Remove pointing model"), Q(question))) return;
  const std::string why = core_.ApplyPointingModel(cal::PointingError{});
  if (!why.empty()) ui::WarningBox(this, QStringLiteral("The pointing model was not removed: ") + Q(why));
  Render();
}

}  // namespace zabs
