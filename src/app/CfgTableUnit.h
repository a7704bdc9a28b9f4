#pragma once
// TCfgForm: the read-only configuration table. It lists the parallel port in use and
// twelve numeric settings from its own snapshot of them, which the main window
// refreshes each time its Config menu opens; the value labels are filled when the
// window becomes visible. The prompts, the locator entry and the port choice write
// into the open window so that it follows their changes.

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

#include "settings/CfgTable.h"

namespace zabs {

class TCfgForm : public QWidget {
  Q_OBJECT

 public:
  // Which of the main window's LPT commands carry the check mark (LPT1, LPT2).
  using LptMarks = std::function<std::pair<bool, bool>()>;

  explicit TCfgForm(LptMarks lptMarks, QWidget* parent = nullptr);

  static constexpr const char* kCaption = "Config Table";
  static constexpr int kOuterWidth = 155;
  static constexpr int kOuterHeight = 307;
  static constexpr int kDesignedLeft = 53;
  static constexpr int kDesignedTop = 143;

  // The window's own copy of the twelve settings.
  CfgSnapshot Snapshot;

  QGroupBox* GroupBox1 = nullptr;  // "System"
  QGroupBox* GroupBox2 = nullptr;  // "Zentavor"
  QLabel* Label102 = nullptr;      // the port: "1" or "2"
  // Value labels Label103 to Label114, indexed by CfgRow.
  std::array<QLabel*, kCfgRowCount> ValueLabels{};
  // The caption labels of the twelve rows, indexed by CfgRow.
  std::array<QLabel*, kCfgRowCount> CaptionLabels{};

  QLabel* ValueLabel(CfgRow row) const { return ValueLabels[static_cast<std::size_t>(row)]; }

  // Fills the port label and the twelve value labels from the snapshot.
  void FormShow();

  // Shows the window; a window that is not open comes up at its designed place,
  // wherever it stood when it was last closed. An open one stays where it is.
  void ShowAtDesignedPlace();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  LptMarks lptMarks_;
  bool holdingSize_ = false;
};

}  // namespace zabs
