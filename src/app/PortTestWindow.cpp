// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PortTestWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QVBoxLayout>

#include "app/FormSize.h"
#include "app/Glyphs.h"
#include "common/NumberText.h"

namespace zabs {

namespace {

QString Qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* Named(QLabel* label, const QString& name) {
  label->setObjectName(name);
  return label;
}

}  // namespace

PortTestWindow::PortTestWindow(StationCore& core, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      core_(core) {
  setObjectName(QStringLiteral("PortTestWindow"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setFont(ui::WindowFont());
  auto* layout = new QVBoxLayout(this);

  // The status lines of every select group, highest weight first, with their pins.
  auto* status = new QGroupBox(QStringLiteral("Encoder lines (status register)"), this);
  status->setObjectName(QStringLiteral("EncoderLinesGroup"));
  auto* grid = new QGridLayout(status);
  for (std::size_t k = 0; k < kStatusPins.size(); ++k) {
    auto* pin = new QLabel(QStringLiteral("pin ") + Qs(IntegerText(kStatusPins[k])), status);
    pin->setAlignment(Qt::AlignCenter);
    grid->addWidget(pin, 0, static_cast<int>(k) + 1);
  }
  for (std::size_t g = 0; g < kPortTestGroups.size(); ++g) {
    const int row = static_cast<int>(g) + 1;
    captions_[g] = Named(new QLabel(status), QStringLiteral("GroupCaption%1").arg(g));
    grid->addWidget(captions_[g], row, 0);
    for (std::size_t k = 0; k < 5; ++k) {
      auto* bit = Named(new QLabel(status), QStringLiteral("Group%1Line%2").arg(g).arg(k));
      bit->setAlignment(Qt::AlignCenter);
      bits_[g][k] = bit;
      grid->addWidget(bit, row, static_cast<int>(k) + 1);
    }
  }
  const int last = static_cast<int>(kPortTestGroups.size()) + 1;
  azWord_ = Named(new QLabel(status), QStringLiteral("AzWordLabel"));
  elWord_ = Named(new QLabel(status), QStringLiteral("ElWordLabel"));
  az_ = Named(new QLabel(status), QStringLiteral("AzReadingLabel"));
  el_ = Named(new QLabel(status), QStringLiteral("ElReadingLabel"));
  grid->addWidget(azWord_, last, 0);
  grid->addWidget(az_, last, 1, 1, 5);
  grid->addWidget(elWord_, last + 1, 0);
  grid->addWidget(el_, last + 1, 1, 1, 5);
  layout->addWidget(status);

  // The motor lines: each on while its button is held.
  auto* motors = new QGroupBox(QStringLiteral("Motor lines (data register), on while held"), this);
  motors->setObjectName(QStringLiteral("MotorLinesGroup"));
  auto* buttons = new QGridLayout(motors);
  for (std::size_t i = 0; i < kPortTestLines.size(); ++i) {
    const PortTestLine& line = kPortTestLines[i];
    auto* b = new QPushButton(QString::fromLatin1(line.Caption) + QStringLiteral("  D") +
                                  Qs(IntegerText(DataBitOf(line.Bit))) + QStringLiteral(" pin ") +
                                  Qs(IntegerText(DataPinOf(line.Bit))),
                              motors);
    b->setObjectName(QString::fromLatin1(line.Name));
    const std::uint16_t bit = line.Bit;
    connect(b, &QPushButton::pressed, this, [this, bit] { core_.PortTestLineDown(bit); });
    connect(b, &QPushButton::released, this, [this, bit] { core_.PortTestLineUp(bit); });
    lines_[i] = b;
    buttons->addWidget(b, static_cast<int>(i) / 2, static_cast<int>(i) % 2);
  }
  layout->addWidget(motors);

  lineText_ = Named(new QLabel(this), QStringLiteral("LineStateLabel"));
  status_ = Named(new QLabel(this), QStringLiteral("PortTestStatusLabel"));
  layout->addWidget(lineText_);
  layout->addWidget(status_);

  core_.AddListener(this);
  Render();
}

PortTestWindow::~PortTestWindow() { core_.RemoveListener(this); }

void PortTestWindow::Open() {
  Render();
  if (parentWidget()) ui::PlaceOnScreenNear(*this, *parentWidget());
  show();
  raise();
  activateWindow();
}

void PortTestWindow::PollTickDone() {
  if (isVisible()) Render();
}

void PortTestWindow::ViewChanged() {
  if (isVisible()) Render();
}

void PortTestWindow::hideEvent(QHideEvent* event) {
  // A line must not stay held by a window nobody sees.
  core_.PortTestLineUp(core_.PortTestLine());
  QWidget::hideEvent(event);
}

void PortTestWindow::Render() {
  const PortTestView v =
      MakePortTestView(core_.LastLines(), core_.View(), core_.DriveOutput(), core_.PortTestLine());
  for (std::size_t g = 0; g < v.Groups.size(); ++g) {
    captions_[g]->setText(Qs(v.Groups[g].Caption));
    for (std::size_t k = 0; k < 5; ++k) {
      bits_[g][k]->setText(v.Groups[g].Lines[k] ? QStringLiteral("1") : QStringLiteral("0"));
    }
  }
  azWord_->setText(Qs(v.AzWord));
  elWord_->setText(Qs(v.ElWord));
  az_->setText(Qs(v.AzText));
  el_->setText(Qs(v.ElText));
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    QFont font = lines_[i]->font();
    font.setBold(v.LinesOn[i]);
    lines_[i]->setFont(font);
  }
  lineText_->setText(Qs(v.LineText));
  status_->setText(Qs(v.Status));
}

}  // namespace zabs
