/*
 * Shows a port number and a column of settings as text in a window held at one outer size. The
 * constructor makes the labels once, from the rows CfgRows() gives, and FormShow() later fills
 * them from Snapshot. Snapshot must therefore be up to date before the window is shown, or
 * FormShow() called again after a change. Show and resize events both restore the outer size and
 * share a flag that keeps them from re-entering each other.
 */
#include "app/CfgTableUnit.h"

#include <QFont>
#include <QResizeEvent>
#include <QShowEvent>
#include <utility>

#include "app/FormSize.h"
#include "app/GroupPlacement.h"

namespace zabs {

namespace {

// Value labels are right-aligned in one column: left edge and width in the group box.
constexpr int kValueLeft = 72;
// Values end at 72 + 57 = 129, 10 pixels short of the group box's width of 139.
constexpr int kValueWidth = 57;
constexpr int kRowHeight = 13;
constexpr int kFirstRowTop = 18;
constexpr int kRowSpacing = 16;

QLabel* ValueLabelAt(QWidget* parent, const char* name, int top) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(kValueLeft, top, kValueWidth, kRowHeight);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

QLabel* CaptionAt(QWidget* parent, const char* caption, int top) {
  auto* l = new QLabel(QString::fromLatin1(caption), parent);
  l->setGeometry(8, top, kValueLeft - 8, kRowHeight);
  return l;
}

}  // namespace

TCfgForm::TCfgForm(LptMarks lptMarks, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      lptMarks_(std::move(lptMarks)) {
  setObjectName(QStringLiteral("CfgForm"));
  setWindowTitle(QString::fromLatin1(kCaption));
  // Fixed pixel layout; the font is given in pixels so the rows keep their places
  // whatever the screen's font scaling.
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);

  GroupBox1 = new QGroupBox(QStringLiteral("System"), this);
  GroupBox1->setGeometry(4, 4, 139, 36);
  QLabel* portCaption = CaptionAt(GroupBox1, kCfgPortCaption, kFirstRowTop - 2);
  Label102 = ValueLabelAt(GroupBox1, kCfgPortLabelName, kFirstRowTop - 2);

  GroupBox2 = new QGroupBox(QStringLiteral("Zentavor"), this);
  GroupBox2->setGeometry(4, 44, 139, 216);
  for (const CfgRowSpec& spec : CfgRows()) {
    const auto i = static_cast<std::size_t>(spec.Row);
    // The row's enum value sets both its array index and its place: row 0 starts at 18, row 3 at
    // 18 + 3 * 16 = 66. FitRowsIntoGroup() runs once all rows exist.
    const int top = kFirstRowTop + kRowSpacing * static_cast<int>(i);
    CaptionLabels[i] = CaptionAt(GroupBox2, spec.Caption, top);
    ValueLabels[i] = ValueLabelAt(GroupBox2, spec.LabelName, top);
  }
  ui::CentreRowInGroup(*GroupBox1, {portCaption, Label102});
  ui::FitRowsIntoGroup(*GroupBox2, kFirstRowTop);

  move(kDesignedLeft, kDesignedTop);
  ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
}

void TCfgForm::ShowAtDesignedPlace() {
  // Qt counts a minimised window as visible, so that one isn't moved either.
  if (!isVisible()) move(kDesignedLeft, kDesignedTop);
  show();
}

void TCfgForm::FormShow() {
  // Without a callback both marks count as unset.
  const auto [lpt1, lpt2] = lptMarks_ ? lptMarks_() : std::pair<bool, bool>{false, false};
  Label102->setText(QString::fromStdString(CfgPortText(lpt1, lpt2, Label102->text().toStdString())));
  const auto texts = CfgValueTexts(Snapshot);
  for (std::size_t i = 0; i < kCfgRowCount; ++i) {
    ValueLabels[i]->setText(QString::fromStdString(texts[i]));
  }
}

void TCfgForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window system's own show events (a restore from the task bar) are no new
  // showing: the labels keep what they show.
  if (!event->spontaneous()) FormShow();
  // Setting the size can raise a resize event, and the flag stops resizeEvent() from starting the
  // same work again. The size is set anew here because the frame's real thickness is known only
  // once the window is shown.
  if (!holdingSize_) {
    holdingSize_ = true;
    ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
    holdingSize_ = false;
  }
}

void TCfgForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes of a hidden window are ignored; showEvent() sets the size when it appears.
  if (!holdingSize_ && isVisible()) {
    holdingSize_ = true;
    ui::HoldOuterSize(*this, QSize(kOuterWidth, kOuterHeight));
    holdingSize_ = false;
  }
}

}  // namespace zabs
