// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/FormSize.h"
#include "app/Dialogs.h"
#include "app/Glyphs.h"

namespace zabs {

namespace {

QString Qs(const std::string& s) { return QString::fromStdString(s); }

struct CodeChoice {
  EncoderCode Code;
  const char* Caption;  // as the encoder dialog's radio buttons
};
constexpr CodeChoice kCodes[] = {
    {EncoderCode::Binary, "Binary"},
    {EncoderCode::Gray, "Gray"},
    {EncoderCode::GrayExcess, "Gray-Excess"},
    {EncoderCode::Bcd360, "BCD360"},
};

struct NumberRow {
  NumericPrompt Which;
  const char* Caption;
  const char* Name;  // of the field; its "InputError!" label adds "Error"
};
// The page's order: the place first, then the pointing values.
constexpr NumberRow kPlaceRows[] = {
    {NumericPrompt::Latitude, "Latitude", "Latitude"},
    {NumericPrompt::Longitude, "Longitude", "Longitude"},
};
constexpr NumberRow kPointingRows[] = {
    {NumericPrompt::AzPrecision, "AZ precision", "AzPrecision"},
    {NumericPrompt::ElPrecision, "EL precision", "ElPrecision"},
    {NumericPrompt::AzOffset, "AZ offset", "AzOffset"},
    {NumericPrompt::ElOffset, "EL offset", "ElOffset"},
    {NumericPrompt::AzParkPosition, "AZ park", "AzParkPosition"},
    {NumericPrompt::ElParkPosition, "EL park", "ElParkPosition"},
};

std::size_t Index(EncoderAxis axis) { return axis == EncoderAxis::Az ? 0 : 1; }

}  // namespace

SetupWindow::SetupWindow(StationCore& core, QWidget* parent)
    : QWidget(parent, Qt::Window), core_(core), form_(std::make_unique<SetupForm>(SetupValues{})) {
  setObjectName(QStringLiteral("SetupWindow"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowIcon(ui::WindowIcon());

  auto* grid = new QGridLayout;
  int row = 0;
  auto error = [this](SetupField field, const QString& name) {
    auto* l = new QLabel(this);
    l->setObjectName(name + QStringLiteral("Error"));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(128, 0, 0));
    l->setPalette(p);
    errors_[static_cast<std::size_t>(field)] = l;
    return l;
  };
  auto hint = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setEnabled(false);  // greyed: a note, not a value
    return l;
  };
  auto heading = [&](const char* text) {
    auto* l = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(text)), this);
    grid->addWidget(l, row++, 0, 1, 4);
  };
  auto lineRow = [&](const char* caption, const QString& name, const QString& note, SetupField field) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name + QStringLiteral("Field"));
    grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(hint(note), row, 2);
    grid->addWidget(error(field, name), row, 3);
    ++row;
    return edit;
  };

  heading("Station");
  locator_ = lineRow("Locator", QStringLiteral("Locator"), QString::fromUtf8(kSetupLocatorHint),
                     SetupField::Locator);
  connect(locator_, &QLineEdit::textEdited, this, [this](const QString& text) {
    form_->SetLocator(text.toStdString());
    // The place follows a locator that the locator entry accepts.
    for (NumericPrompt which : {NumericPrompt::Latitude, NumericPrompt::Longitude}) {
      numbers_[static_cast<std::size_t>(which)]->setText(
          Qs(form_->Values().Numbers[static_cast<std::size_t>(which)]));
    }
  });
  auto numberRows = [&](const auto& rows) {
    for (const NumberRow& r : rows) {
      QLineEdit* edit =
          lineRow(r.Caption, QString::fromLatin1(r.Name), Qs(SetupRangeText(r.Which)), FieldOf(r.Which));
      numbers_[static_cast<std::size_t>(r.Which)] = edit;
      connect(edit, &QLineEdit::textEdited, this,
              [this, which = r.Which](const QString& text) { form_->SetNumber(which, text.toStdString()); });
    }
  };
  numberRows(kPlaceRows);

  heading("Port");
  port_ = new QComboBox(this);
  port_->setObjectName(QStringLiteral("PortBox"));
  port_->addItems({QStringLiteral("LPT1"), QStringLiteral("LPT2")});  // as the LPT menu offers them
  grid->addWidget(new QLabel(QStringLiteral("Port"), this), row, 0);
  grid->addWidget(port_, row, 1);
  grid->addWidget(hint(QString::fromLatin1(kSetupPortHint)), row, 2);
  ++row;
  connect(port_, &QComboBox::activated, this, [this](int index) { form_->SetPort(index + 1); });

  heading("Encoders");
  for (EncoderAxis axis : {EncoderAxis::Az, EncoderAxis::El}) {
    const bool az = axis == EncoderAxis::Az;
    const QString prefix = az ? QStringLiteral("Az") : QStringLiteral("El");
    EncoderRow& e = encoders_[Index(axis)];
    e.Code = new QComboBox(this);
    e.Code->setObjectName(prefix + QStringLiteral("CodeBox"));
    for (const CodeChoice& c : kCodes) e.Code->addItem(QString::fromLatin1(c.Caption));
    e.Pulses = new QLineEdit(this);
    e.Pulses->setObjectName(prefix + QStringLiteral("PulsesField"));
    // The longest count the encoder word holds stays readable.
    e.Pulses->setMinimumWidth(e.Pulses->fontMetrics().horizontalAdvance(QStringLiteral("327680")) + 12);
    e.Reverse = new QCheckBox(QStringLiteral("Reverse"), this);
    e.Reverse->setObjectName(prefix + QStringLiteral("ReverseCheckBox"));
    auto* fields = new QHBoxLayout;
    fields->addWidget(e.Code);
    fields->addWidget(e.Pulses, 1);  // the rest of the column: long counts stay readable
    fields->addWidget(e.Reverse);
    grid->addWidget(new QLabel(az ? QStringLiteral("AZ encoder") : QStringLiteral("EL encoder"), this), row,
                    0);
    grid->addLayout(fields, row, 1);
    grid->addWidget(hint(QStringLiteral("code, ") + QString::fromUtf8(kSetupPulsesHint)), row, 2);
    grid->addWidget(
        error(az ? SetupField::AzPulses : SetupField::ElPulses, prefix + QStringLiteral("Pulses")), row, 3);
    ++row;
    connect(e.Code, &QComboBox::activated, this, [this, axis] { EncoderEdited(axis); });
    connect(e.Pulses, &QLineEdit::textEdited, this, [this, axis] { EncoderEdited(axis); });
    connect(e.Reverse, &QCheckBox::clicked, this, [this, axis] { EncoderEdited(axis); });
  }

  heading("Pointing");
  numberRows(kPointingRows);

  auto button = [this](const char* caption, const char* name) {
    auto* b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* ok = button("OK", "SetupOkButton");
  QPushButton* apply = button("Apply", "SetupApplyButton");
  QPushButton* cancel = button("Cancel", "SetupCancelButton");
  connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(cancel, &QPushButton::clicked, this, [this] { close(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ok, apply, cancel}) buttons->addWidget(b);

  auto* page = new QVBoxLayout(this);
  page->addLayout(grid);
  page->addLayout(buttons);
}

void SetupWindow::Open() {
  form_ = std::make_unique<SetupForm>(SetupValuesOf(core_));
  Show(form_->Values());
  MarkRefused({});
  if (parentWidget()) ui::PlaceOnScreenNear(*this, *parentWidget());
  show();
  raise();
  activateWindow();
}

void SetupWindow::Show(const SetupValues& v) {
  locator_->setText(Qs(v.Locator));
  for (std::size_t i = 0; i < numbers_.size(); ++i) numbers_[i]->setText(Qs(v.Numbers[i]));
  port_->setCurrentIndex(std::clamp(v.Port, 1, 2) - 1);
  for (std::size_t i = 0; i < encoders_.size(); ++i) {
    const SetupEncoder& s = v.Encoders[i];
    const EncoderRow& e = encoders_[i];
    int index = -1;  // no code: nothing chosen
    for (std::size_t c = 0; c < std::size(kCodes); ++c) {
      if (s.Code == kCodes[c].Code) index = static_cast<int>(c);
    }
    e.Code->setCurrentIndex(index);
    e.Pulses->setText(Qs(s.Pulses));
    e.Reverse->setChecked(s.Reverse);
  }
}

void SetupWindow::EncoderEdited(EncoderAxis axis) {
  const EncoderRow& e = encoders_[Index(axis)];
  SetupEncoder s = form_->Values().Encoders[Index(axis)];
  const int index = e.Code->currentIndex();
  if (index >= 0) s.Code = kCodes[index].Code;
  s.Pulses = e.Pulses->text().toStdString();
  s.Reverse = e.Reverse->isChecked();
  form_->SetEncoder(axis, s);
}

void SetupWindow::MarkRefused(const std::vector<SetupField>& refused) {
  for (std::size_t i = 0; i < errors_.size(); ++i) {
    if (errors_[i] == nullptr) continue;
    const bool bad = std::find(refused.begin(), refused.end(), static_cast<SetupField>(i)) != refused.end();
    errors_[i]->setText(bad ? QString::fromLatin1(kInputErrorText) : QString());
  }
}

bool SetupWindow::Apply() {
  const std::vector<SetupField> refused = ApplySetupPlan(core_, form_->Plan());
  form_->Applied(SetupValuesOf(core_), refused);
  Show(form_->Values());
  MarkRefused(refused);
  if (!refused.empty()) ui::WarningBox(this, QString::fromLatin1(kInputErrorText));
  return refused.empty();
}

void SetupWindow::Ok() {
  if (!Apply()) return;
  try {
    core_.SaveSettings();
  } catch (const std::exception& e) {
    ui::ErrorBox(this, ui::FailureText(e));
    return;
  }
  close();
}

}  // namespace zabs
