// SPDX-License-Identifier: GPL-3.0-or-later
// Window tests of the Config menu on the offscreen platform: the numeric prompts,
// the QTH locator entry, the encoder dialog and the configuration table, with the
// input and message boxes answered through their hooks. The station's starting
// values come from the settings file, as in the program. Also: the example settings
// file of the documentation read and written back by the program.

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <set>

#include "CText.h"
#include "TestSupport.h"
#include "common/NumberText.h"
#include "settings/CfgTable.h"
#include "settings/Prompts.h"

using namespace zabs;
using test::Find;
using test::FindByText;

namespace {

bool Near(double a, double b, double tolerance = 1e-9) { return std::fabs(a - b) <= tolerance; }

QString Qs(const std::string& s) { return QString::fromStdString(s); }

// In the tables of typed entries, this text stands for the "Cancel" button.
const QString kCancel = QStringLiteral("<Cancel>");
std::optional<QString> Answer(const QString& typed) {
  if (typed == kCancel) return std::nullopt;
  return typed;
}

// The 22 keys of the station section, as a save writes them.
const QStringList kStationKeys = {"LPT-Port",        "AZ-Puls/360",     "EL-Puls/360",     "AZ-Excess-Value",
                                  "EL-Excess-Value", "AZ-Inverse",      "EL-Inverse",      "AZ-Code",
                                  "EL-Code",         "AZ-Offset",       "EL-Offset",       "AZ-Precision",
                                  "EL-Precision",    "AZ-Parkposition", "EL-Parkposition", "QTH-Lat.",
                                  "QTH-Lon.",        "Interval",        "CassiopeiaRec.",  "CassiopeiaDec.",
                                  "CygnusRec.",      "CygnusDec."};

// The settings file's key of each numeric setting of the table.
std::string KeyOf(double StationState::*field) {
  const std::pair<double StationState::*, const char*> keys[] = {
      {&StationState::AzPulsesPer360, "AZ-Puls/360"},
      {&StationState::ElPulsesPer360, "EL-Puls/360"},
      {&StationState::AzExcessValue, "AZ-Excess-Value"},
      {&StationState::ElExcessValue, "EL-Excess-Value"},
      {&StationState::AzOffset, "AZ-Offset"},
      {&StationState::ElOffset, "EL-Offset"},
      {&StationState::QthLongitude, "QTH-Lon."},
      {&StationState::QthLatitude, "QTH-Lat."},
      {&StationState::AzParkPosition, "AZ-Parkposition"},
      {&StationState::ElParkPosition, "EL-Parkposition"},
      {&StationState::AzPrecision, "AZ-Precision"},
      {&StationState::ElPrecision, "EL-Precision"},
  };
  for (const auto& [f, key] : keys) {
    if (f == field) return key;
  }
  return {};
}

// The menu command of each numeric prompt.
QStringList PromptPath(NumericPrompt which) {
  switch (which) {
    case NumericPrompt::AzOffset: return {"Config", "Offset", "AZ-Offset"};
    case NumericPrompt::ElOffset: return {"Config", "Offset", "El-Offset"};
    case NumericPrompt::Latitude: return {"Config", "QTH", "Latitude"};
    case NumericPrompt::Longitude: return {"Config", "QTH", "Longitude"};
    case NumericPrompt::AzParkPosition: return {"Config", "Parkpos.", "AZ-Parkpos"};
    case NumericPrompt::ElParkPosition: return {"Config", "Parkpos.", "EL-Parkpos."};
    case NumericPrompt::AzPrecision: return {"Config", "Precision", "AZ-Prec."};
    case NumericPrompt::ElPrecision: return {"Config", "Precision", "El-Prec."};
  }
  return {};
}

QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

QGroupBox* GroupTitled(const QWidget* window, const QString& title) {
  for (QGroupBox* g : window->findChildren<QGroupBox*>()) {
    if (g->title() == title) return g;
  }
  qFatal("no group \"%s\"", qPrintable(title));
  return nullptr;
}

}  // namespace

class ConfigWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<test::TestBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<test::StationFixture> station;
  MainWindow* main = nullptr;
  QWidget* cfg = nullptr;      // the configuration table window
  QDialog* encoder = nullptr;  // the encoder dialog

  // The encoder dialog's controls, as the user finds them.
  struct EncoderControls {
    QGroupBox* group;
    QRadioButton *binary, *gray, *grayExcess, *bcd360;
    QCheckBox* reverse;
    QPushButton* apply;
    QLabel* pulsesLabel;
    QLineEdit* pulses;
    QLabel* excessLabel;
    QLineEdit* excess;
  } enc{};

  // Answers for the input box, in order; nothing means "Cancel" (the default text
  // comes back). Every call is recorded.
  struct InputCall {
    QString caption, prompt, defaultText;
  };
  std::deque<std::optional<QString>> answers;
  std::vector<InputCall> inputCalls;
  std::unique_ptr<test::MessageRecorder> boxes;
  bool unexpectedInput = false;

  // The program started on a settings file holding `keys` (none: no file).
  void Create(const std::vector<std::pair<std::string, std::string>>& keys = {}) {
    station.reset();
    if (!keys.empty()) QVERIFY(test::WriteSettingsFile(test::StationSettings(keys)));
    bus = std::make_unique<test::TestBus>();
    clock = std::make_unique<ManualClock>();
    station = std::make_unique<test::StationFixture>(*bus, *clock);
    main = station->main.get();
    cfg = Find<QWidget>(main, "ConfigTableWindow");
    encoder = Find<QDialog>(main, "EncoderDialog");
    enc.group = Find<QGroupBox>(encoder, "EncoderGroup");
    enc.binary = FindByText<QRadioButton>(encoder, QStringLiteral("Binary"));
    enc.gray = FindByText<QRadioButton>(encoder, QStringLiteral("Gray"));
    enc.grayExcess = FindByText<QRadioButton>(encoder, QStringLiteral("Gray-Excess"));
    enc.bcd360 = FindByText<QRadioButton>(encoder, QStringLiteral("BCD360"));
    enc.reverse = FindByText<QCheckBox>(encoder, QStringLiteral("Reverse"));
    enc.apply = Find<QPushButton>(encoder, "ApplyButton");
    enc.pulsesLabel = FindByText<QLabel>(encoder, QStringLiteral("Puls  / 360 = "));
    enc.pulses = Find<QLineEdit>(encoder, "PulsesField");
    enc.excessLabel = FindByText<QLabel>(encoder, QStringLiteral("Excess Value = "));
    enc.excess = Find<QLineEdit>(encoder, "ExcessField");
  }
  const StationState& State() { return station->core.State(); }
  QAction* Action(const QStringList& path) { return test::Action(*main, path); }

  // The user opens the Config menu, which refreshes the table's copy.
  void OpenConfigMenu() { test::OpenMenu(*main, QStringLiteral("Config")); }
  // Config menu, then "Cfg-Table".
  void OpenTable() {
    OpenConfigMenu();
    Action({"Config", "Cfg-Table"})->trigger();
    QVERIFY(cfg->isVisible());
  }
  // "Cfg-Table" without the menu opening first: the table shows the copy of the
  // last opening.
  void ShowTableFromTheLastCopy() {
    Action({"Config", "Cfg-Table"})->trigger();
    QVERIFY(cfg->isVisible());
  }
  QLabel* ValueLabel(CfgRow row) {
    return Find<QLabel>(cfg, qPrintable(QString::fromLatin1(CfgRowFor(row).Name) + QStringLiteral("Value")));
  }
  QString PortText() { return test::Text(cfg, "PortValue"); }
  QStringList TableTexts() {
    QStringList texts{PortText()};
    for (const CfgRowInfo& row : CfgRows()) texts << ValueLabel(row.Row)->text();
    return texts;
  }

  void OpenEncoder(EncoderAxis axis) {
    Action({"Config", "Encoder", axis == EncoderAxis::Az ? "AZ-Encoder" : "EL-Encoder"})->trigger();
    QVERIFY(encoder->isVisible());
  }
  void ShowEncoderActive(EncoderAxis axis) {
    OpenEncoder(axis);
    encoder->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(encoder));
  }
  // Clicks a control of the encoder dialog with the mouse, as the user does: the
  // focus moves to it first.
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    answers.clear();
    inputCalls.clear();
    unexpectedInput = false;
    ui::SetInputBoxHook([this](const QString& caption, const QString& prompt, const QString& def) {
      inputCalls.push_back({caption, prompt, def});
      if (answers.empty()) {
        unexpectedInput = true;
        return def;
      }
      const std::optional<QString> answer = answers.front();
      answers.pop_front();
      return answer ? *answer : def;
    });
    boxes = std::make_unique<test::MessageRecorder>();
    Create();
  }

  void cleanup() {
    QVERIFY2(!unexpectedInput, "an input box that the test did not answer");
    QVERIFY2(boxes->Errors().isEmpty(), qPrintable(boxes->Errors().join(QLatin1Char('|'))));
    station.reset();
    boxes.reset();
    workDir.reset();
    ui::SetInputBoxHook({});
  }

  // --- numeric prompts ---

  void promptsShowTheirCaptionPromptAndDefault() {
    struct Row {
      NumericPrompt which;
      const char* caption;
      const char* prompt;
      const char* stored;  // in the settings file
      const char* defaultText;
    };
    const Row rows[] = {
        {NumericPrompt::AzOffset, "Input Az-Offset", "-15\u00B0...+15\u00B0", "-1.5", "-1.50"},
        {NumericPrompt::ElOffset, "Input El-Offset", "-15\u00B0...+15\u00B0", "0", "0.00"},
        {NumericPrompt::Latitude, "Input Latitude", "North = +,   South = -", "46.72921", "46.7292"},
        {NumericPrompt::Longitude, "Input Longitude", "West = +,   East = -", "-11.625", "-11.6250"},
        {NumericPrompt::AzParkPosition, "Input Park-Azimut", "0\u00B0 - 360\u00B0", "180", "180.00"},
        {NumericPrompt::ElParkPosition, "Input Park-Elevation", "0\u00B0 - 90\u00B0", "45", "45.00"},
        {NumericPrompt::AzPrecision, "Input AZ-Rotor Precision", "0\u00B0 - 10\u00B0", "1", "1.00"},
        {NumericPrompt::ElPrecision, "Input El-Rotor Precision", "0\u00B0 - 10\u00B0", "0.5", "0.50"},
        // A value from the settings file whose text is longer than 10 characters.
        {NumericPrompt::AzParkPosition, "Input Park-Azimut", "0\u00B0 - 360\u00B0", "1.234e8", "123400000."},
    };
    int refused = 0;
    for (const Row& r : rows) {
      const NumericPromptInfo& setting = NumericPromptFor(r.which);
      Create({{KeyOf(setting.Field), r.stored}});
      const double value = test::CNumber(r.stored);
      QCOMPARE(State().*setting.Field, value);
      inputCalls.clear();
      answers.push_back(QString());  // an empty entry: refused, nothing changes
      Action(PromptPath(r.which))->trigger();
      ++refused;
      QCOMPARE(inputCalls.size(), std::size_t{1});
      QCOMPARE(inputCalls[0].caption, QString::fromLatin1(r.caption));
      QCOMPARE(inputCalls[0].prompt, test::Utf8(r.prompt));
      QCOMPARE(inputCalls[0].defaultText, QString::fromLatin1(r.defaultText));
      QCOMPARE(State().*setting.Field, value);
      QCOMPARE(boxes->Warnings().size(), refused);
    }
    for (const QString& w : boxes->Warnings()) QCOMPARE(w, QStringLiteral("InputError!"));
  }

  void promptEntries_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("start");  // in the settings file
    QTest::addColumn<QString>("typed");  // or kCancel
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("label");  // the open table's value label afterwards

    const int azOff = int(NumericPrompt::AzOffset), elOff = int(NumericPrompt::ElOffset);
    const int lat = int(NumericPrompt::Latitude), lon = int(NumericPrompt::Longitude);
    const int azPark = int(NumericPrompt::AzParkPosition), elPark = int(NumericPrompt::ElParkPosition);
    const int azPrec = int(NumericPrompt::AzPrecision), elPrec = int(NumericPrompt::ElPrecision);
    const QString cancel = kCancel;
    QTest::newRow("offset 15 at the upper bound") << azOff << "0"
                                                  << "15" << true << 15.0 << "15.00";
    QTest::newRow("offset -15 at the lower bound") << elOff << "0"
                                                   << "-15" << true << -15.0 << "-15.00";
    QTest::newRow("offset 15.001 refused") << azOff << "1"
                                           << "15.001" << false << 1.0 << " 1.00";
    QTest::newRow("decimal comma refused") << azOff << "1"
                                           << "1,5" << false << 1.0 << " 1.00";
    QTest::newRow("2e1 is 20: too much for an offset") << elOff << "1"
                                                       << "2e1" << false << 1.0 << " 1.00";
    QTest::newRow("2e1 is 20: a park azimuth") << azPark << "180"
                                               << "2e1" << true << 20.0 << "20.00";
    QTest::newRow("latitude judged by its first 10 characters")
        << lat << "46"
        << "12.3456789123" << true << 12.3456789 << "12.3457";
    QTest::newRow("latitude 90.5 refused") << lat << "46"
                                           << "90.5" << false << 46.0 << "46.0000";
    QTest::newRow("longitude from a locator, 348.375") << lon << "0"
                                                       << "348.375" << true << 348.375 << "348.3750";
    QTest::newRow("longitude -11.625 for the same place") << lon << "0"
                                                          << "-11.625" << true << -11.625 << "-11.6250";
    QTest::newRow("longitude 360.5 refused") << lon << "0"
                                             << "360.5" << false << 0.0 << "0.0000";
    QTest::newRow("park elevation 90") << elPark << "45"
                                       << "90" << true << 90.0 << "90.00";
    // Below half a step of the default 360-pulse encoder: the row shows the half step used.
    QTest::newRow("precision 0") << azPrec << "1"
                                 << "0" << true << 0.0 << "0.00\u21920.5";
    QTest::newRow("negative precision refused") << elPrec << "1"
                                                << "-0.1" << false << 1.0 << "1.00";
    QTest::newRow("leading blanks are taken") << elPrec << "1"
                                              << "  2.5" << true << 2.5 << "2.50";
    QTest::newRow("trailing blank refused") << elPrec << "1"
                                            << "2.5 " << false << 1.0 << "1.00";
    QTest::newRow("empty entry refused") << azOff << "1"
                                         << "" << false << 1.0 << " 1.00";
    QTest::newRow("Cancel stores the shown default, rounded")
        << azOff << "1.234" << cancel << true << 1.23 << "1.23";
    QTest::newRow("Cancel on a value out of bounds is refused")
        << azOff << "20" << cancel << false << 20.0 << "20.00";
  }

  // Each entry with the table window open: the setting, the table's copy and its
  // label follow an accepted entry; a refused one changes nothing and says so.
  void promptEntries() {
    QFETCH(int, which);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, expected);
    QFETCH(QString, label);
    const NumericPrompt prompt = static_cast<NumericPrompt>(which);
    const NumericPromptInfo& setting = NumericPromptFor(prompt);
    Create({{KeyOf(setting.Field), start.toStdString()}});
    OpenTable();
    const QStringList before = TableTexts();
    const int row = 1 + static_cast<int>(setting.TableRow);  // after the port row

    answers.push_back(Answer(typed));
    Action(PromptPath(prompt))->trigger();

    QVERIFY2(Near(State().*setting.Field, expected),
             Qs(FormatGeneral(State().*setting.Field, 17)).toLatin1());
    QCOMPARE(boxes->Warnings(), accepted ? QStringList{} : QStringList{QStringLiteral("InputError!")});
    QCOMPARE(ValueLabel(setting.TableRow)->text(), label);
    // No other row of the table moved.
    QStringList after = TableTexts();
    after[row] = before[row];
    QCOMPARE(after, before);

    // The table's copy took the accepted number: shown again from it, the row has
    // the table's own format.
    cfg->close();
    ShowTableFromTheLastCopy();
    const double copy = accepted ? expected : test::CNumber(start.toStdString());
    CfgSnapshot shown = TakeCfgSnapshot(State());
    shown[setting.TableRow] = copy;
    const auto texts = CfgValueTexts(shown, State().AzCode, State().ElCode);
    QCOMPARE(ValueLabel(setting.TableRow)->text(), Qs(texts[static_cast<std::size_t>(setting.TableRow)]));
    after = TableTexts();
    after[row] = before[row];
    QCOMPARE(after, before);
  }

  void promptWithTheTableClosedShowsOnTheNextOpening() {
    QCOMPARE(State().AzOffset, 0.0);
    OpenConfigMenu();
    answers.push_back(QStringLiteral("5"));
    Action({"Config", "Offset", "AZ-Offset"})->trigger();
    QCOMPARE(State().AzOffset, 5.0);
    QCOMPARE(ValueLabel(CfgRow::AzOffset)->text(), QString());  // not shown yet
    // Opened without the Config menu in between: the copy the prompt wrote is shown.
    ShowTableFromTheLastCopy();
    QCOMPARE(ValueLabel(CfgRow::AzOffset)->text(), QStringLiteral(" 5.00"));
  }

  // A tolerance below half a step of the 360-pulse encoder is taken, and a warning
  // box says that pointing uses half a step.
  void toleranceBelowHalfAStepIsTakenAndToldInABox() {
    OpenConfigMenu();
    answers.push_back(QStringLiteral("0.2"));
    Action(PromptPath(NumericPrompt::ElPrecision))->trigger();
    QCOMPARE(State().ElPrecision, 0.2);
    QTRY_COMPARE(boxes->Warnings(), QStringList{QStringLiteral(
                                        "EL tolerance 0.2\u00B0 is below half an encoder step (360 pulses "
                                        "per 360\u00B0): pointing uses 0.5\u00B0.")});
  }

  // --- QTH locator ---

  void locatorEntries_data() {
    QTest::addColumn<QString>("typed");  // or kCancel
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<QString>("nextDefault");
    const double keptLat = 46.7292, keptLon = -11.625;  // the settings' defaults
    QTest::newRow("IO91WM") << "IO91WM" << true << 51.5208 << 0.1250 << "IO91WM";
    QTest::newRow("lower case io91wm") << "io91wm" << true << 51.5208 << 0.1250 << "IO91WM";
    QTest::newRow("KN00AA") << "KN00AA" << true << 40.0208 << 339.9583 << "KN00AA";
    QTest::newRow("AA00AA, the south-west corner") << "AA00AA" << true << -89.9792 << 179.9583 << "AA00AA";
    QTest::newRow("RR99XX, the north-east corner") << "RR99XX" << true << 89.9792 << 180.0417 << "RR99XX";
    QTest::newRow("IO91W-: the sign counts as 0") << "IO91W-" << true << 48.3125 << 0.1250 << "IO91W-";
    QTest::newRow("four characters refused") << "IO91" << false << keptLat << keptLon << "IO91";
    QTest::newRow("five characters refused") << "IO91W" << false << keptLat << keptLon << "IO91W";
    QTest::newRow("seven characters refused") << "IO91WMX" << false << keptLat << keptLon << "IO91WMX";
    QTest::newRow("longer texts are kept cut to seven")
        << "io91wmxyz" << false << keptLat << keptLon << "io91wmx";
    QTest::newRow("Cancel on first use: empty default") << kCancel << false << keptLat << keptLon << "";
  }

  void locatorEntries() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(QString, nextDefault);
    OpenTable();
    const QStringList before = TableTexts();

    answers.push_back(Answer(typed));
    Action({"Config", "QTH", "QTH-Locator"})->trigger();
    QCOMPARE(inputCalls.size(), std::size_t{1});
    QCOMPARE(inputCalls[0].caption, QStringLiteral("Input QTH-Locator"));
    QCOMPARE(inputCalls[0].prompt, QString());
    QCOMPARE(inputCalls[0].defaultText, QString());  // empty on first use

    QVERIFY2(Near(State().QthLatitude, latitude, 5e-5), FormatGeneral(State().QthLatitude, 17).c_str());
    QVERIFY2(Near(State().QthLongitude, longitude, 5e-5), FormatGeneral(State().QthLongitude, 17).c_str());
    QCOMPARE(boxes->Warnings(), accepted ? QStringList{} : QStringList{QStringLiteral("InputError!")});
    // The open table shows the new position at once, with 4 decimals; its copies
    // wait for the next opening of the Config menu.
    QCOMPARE(ValueLabel(CfgRow::QthLatitude)->text(), Qs(FormatFixed(latitude, 4)));
    QCOMPARE(ValueLabel(CfgRow::QthLongitude)->text(), Qs(FormatFixed(longitude, 4)));
    cfg->close();
    ShowTableFromTheLastCopy();
    QCOMPARE(TableTexts(), before);

    // The text entered is the next default, in upper case when it was accepted.
    answers.push_back(std::nullopt);
    Action({"Config", "QTH", "QTH-Locator"})->trigger();
    QCOMPARE(inputCalls.size(), std::size_t{2});
    QCOMPARE(inputCalls[1].defaultText, nextDefault);
  }

  // --- encoder dialog ---

  void encoderDialogLayout() {
    QCOMPARE(encoder->windowTitle(), QStringLiteral(" Define Encoder"));
    QCOMPARE(enc.group->title(), QStringLiteral("Encoder"));  // never shown
    QCOMPARE(enc.group->geometry(), QRect(0, 0, 153, 145));
    struct Row {
      QWidget* control;
      QString caption;
      QRect place;
    };
    const Row rows[] = {
        {enc.binary, "Binary", {8, 16, 57, 17}},
        {enc.gray, "Gray", {8, 32, 49, 17}},
        {enc.grayExcess, "Gray-Excess", {8, 48, 89, 17}},
        {enc.bcd360, "BCD360", {88, 16, 62, 17}},
        {enc.reverse, "Reverse", {8, 72, 65, 17}},
        {enc.apply, "apply", {104, 64, 41, 25}},
        {enc.pulsesLabel, "Puls  / 360 = ", {8, 96, 80, 13}},
        {enc.pulses, "", {88, 96, 57, 17}},
        {enc.excessLabel, "Excess Value = ", {8, 120, 80, 13}},
        {enc.excess, "", {88, 120, 57, 17}},
    };
    // The rows keep their places and spacing, moved down as a whole where the style
    // starts the frame's inside lower than the layout's first row (Fusion).
    const int shift = std::max(0, enc.group->contentsRect().top() - 16);
    for (const Row& r : rows) {
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(r.control)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(r.control)) text = l->text();
      if (auto* e = qobject_cast<QLineEdit*>(r.control)) text = e->text();
      QCOMPARE(text, r.caption);
      QCOMPARE(r.control->parentWidget(), static_cast<QWidget*>(enc.group));
      QCOMPARE(r.control->geometry(), r.place.translated(0, shift));
    }
    QVERIFY(enc.gray->isChecked());
    // Title bar: the close box only.
    const Qt::WindowFlags flags = encoder->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    // The tab order, as it always has been.
    const QList<QWidget*> order = {enc.gray,   enc.grayExcess, enc.binary, enc.pulses,
                                   enc.excess, enc.reverse,    enc.apply,  enc.bcd360};
    QList<QWidget*> chain;
    QWidget* w = enc.gray;
    do {
      if (order.contains(w)) chain << w;
      w = w->nextInFocusChain();
    } while (w != enc.gray && chain.size() < 20);
    QCOMPARE(chain, order);
  }

  void encoderDialogOpensWithoutBlockingAndHoldsItsSize() {
    main->show();
    OpenEncoder(EncoderAxis::Az);
    QVERIFY(!encoder->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(main->isEnabled());
    QVERIFY(QTest::qWaitForWindowExposed(encoder));
    QCOMPARE(encoder->pos(), QPoint(466, 180));
    const QSize outer(161, 175);
    QCOMPARE(encoder->frameGeometry().size(), outer);
    // Dragging the border or any other resize ends at the same outer size.
    encoder->resize(300, 260);
    QCOMPARE(encoder->frameGeometry().size(), outer);
    encoder->setGeometry(466, 180, 100, 100);
    QCOMPARE(encoder->frameGeometry().size(), outer);
    // Esc does not close it (it has no Cancel button); the close box hides it, and
    // it keeps its state for the next opening.
    encoder->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(encoder));
    QTest::keyClick(encoder, Qt::Key_Escape);
    QVERIFY(encoder->isVisible());
    encoder->close();
    QVERIFY(!encoder->isVisible());
  }

  // Each window comes up at its default place every time it is opened, wherever
  // the user had dragged it; a window that is open stays where it is.
  void windowsReopenAtTheirDefaultPlace_data() {
    QTest::addColumn<bool>("table");
    QTest::newRow("configuration table") << true;
    QTest::newRow("encoder dialog") << false;
  }
  void windowsReopenAtTheirDefaultPlace() {
    QFETCH(bool, table);
    QWidget* window = table ? cfg : static_cast<QWidget*>(encoder);
    const QPoint defaultPlace = table ? QPoint(53, 143) : QPoint(466, 180);
    auto open = [&] {
      if (table) {
        OpenTable();
      } else {
        OpenEncoder(EncoderAxis::Az);
      }
    };
    main->show();
    open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->pos(), defaultPlace);
    window->move(10, 20);  // dragged by the user
    open();                // the command again while it is open
    QCOMPARE(window->pos(), QPoint(10, 20));
    window->close();
    open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->pos(), defaultPlace);
  }

  void encoderNumberForms_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("typed");  // applied in the dialog, else from the settings file
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("excessText");
    QTest::newRow("360") << "360" << false << "  360"
                         << "  360";
    QTest::newRow("0") << "0" << false << "    0"
                       << "    0";
    QTest::newRow("8192") << "8192" << false << " 8192"
                          << " 8192";
    QTest::newRow("16384 typed") << "16384" << true << "16384"
                                 << "16384";
    // Pulses and excess together beyond the 15-bit word: the excess is refused.
    QTest::newRow("32768 fills five") << "32768" << false << "32768"
                                      << "    0";
    // More than the encoder word holds: the default encoder, or nothing applied.
    QTest::newRow("beyond the word, from the file") << "1234567" << false << "  360"
                                                    << "    0";
    QTest::newRow("beyond the word, typed") << "1234567" << true << "  360"
                                            << "    0";
  }

  void encoderNumberForms() {
    QFETCH(QString, value);
    QFETCH(bool, typed);
    QFETCH(QString, text);
    QFETCH(QString, excessText);
    if (typed) {
      Create({{"AZ-Code", "GrayExcess"}});
      OpenEncoder(EncoderAxis::Az);
      for (QLineEdit* field : {enc.pulses, enc.excess}) {
        field->clear();
        QTest::keyClicks(field, value);
      }
      Click(enc.apply);
      QCOMPARE(State().AzPulsesPer360, test::CNumber(text.trimmed().toStdString()));
      boxes->messages.clear();
    } else {
      Create({{"AZ-Code", "GrayExcess"},
              {"AZ-Puls/360", value.toStdString()},
              {"AZ-Excess-Value", value.toStdString()}});
    }
    OpenEncoder(EncoderAxis::Az);
    QCOMPARE(enc.pulses->text(), text);
    QCOMPARE(enc.excess->text(), excessText);
  }

  void encoderFillForAzimuthWithExcess() {
    Create({{"AZ-Code", "GrayExcess"},
            {"AZ-Puls/360", "8192"},
            {"AZ-Excess-Value", "120"},
            {"AZ-Inverse", "1"}});
    OpenEncoder(EncoderAxis::Az);
    QCOMPARE(enc.group->title(), QStringLiteral("AZ-Encoder"));
    QVERIFY(enc.grayExcess->isChecked());
    QVERIFY(!enc.gray->isChecked());
    QVERIFY(enc.reverse->isChecked());
    QCOMPARE(enc.pulses->text(), QStringLiteral(" 8192"));
    QCOMPARE(enc.excess->text(), QStringLiteral("  120"));
    QVERIFY(enc.excess->isEnabled());
    QVERIFY(enc.excessLabel->isEnabled());
  }

  // Another code than Gray-Excess sets the excess field to " 0" and disables it;
  // apply then stores excess 0 for the axis.
  void encoderExcessFieldFollowsTheCode_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("code");
    QTest::newRow("Gray") << "Gray" << int(EncoderCode::Gray);
    QTest::newRow("BCD360") << "BCD360" << int(EncoderCode::Bcd360);
    QTest::newRow("Binary") << "Binary" << int(EncoderCode::Binary);
  }

  void encoderExcessFieldFollowsTheCode() {
    QFETCH(QString, radio);
    QFETCH(int, code);
    Create({{"AZ-Code", "GrayExcess"}, {"AZ-Excess-Value", "120"}});
    OpenEncoder(EncoderAxis::Az);
    QRadioButton* button = FindByText<QRadioButton>(encoder, radio);
    Click(button);
    QVERIFY(button->isChecked());
    QCOMPARE(enc.excess->text(), QStringLiteral(" 0"));
    QVERIFY(!enc.excess->isEnabled());
    QVERIFY(!enc.excessLabel->isEnabled());
    Click(enc.apply);
    QCOMPARE(State().AzCode, std::optional(static_cast<EncoderCode>(code)));
    QCOMPARE(State().AzExcessValue, 0.0);

    // Back to Gray-Excess: the field is enabled again and keeps " 0".
    Click(enc.grayExcess);
    QVERIFY(enc.excess->isEnabled());
    QVERIFY(enc.excessLabel->isEnabled());
    QCOMPARE(enc.excess->text(), QStringLiteral(" 0"));
  }

  void encoderKeyFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("digits pass") << "8192"
                                 << "8192";
    QTest::newRow("minus sign, decimal point and letters are dropped") << "-1.5e2a"
                                                                       << "152";
    QTest::newRow("plus, comma and blank are dropped") << "+1, 2"
                                                       << "12";
  }

  void encoderKeyFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    Create({{"AZ-Code", "GrayExcess"}});
    OpenEncoder(EncoderAxis::Az);
    for (QLineEdit* edit : {enc.pulses, enc.excess}) {
      edit->clear();
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), result);
    }
    // Backspace and the editing keys that type nothing still work; control
    // characters such as Ctrl+V (paste) are dropped.
    QLineEdit* edit = enc.pulses;
    edit->setText(QStringLiteral("123"));
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("2"));
    QApplication::clipboard()->setText(QStringLiteral("-9"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("-9"));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(edit, &paste);
    QCOMPARE(edit->text(), QStringLiteral("2"));
  }

  void encoderExitChecks_data() {
    QTest::addColumn<QString>("pulses");
    QTest::addColumn<QString>("pulsesAfter");
    QTest::addColumn<double>("pulsesApplied");
    QTest::addColumn<QString>("excess");
    QTest::addColumn<QString>("excessAfter");
    QTest::addColumn<double>("excessApplied");
    // The axis holds 1024 pulses and excess 50 before.
    QTest::newRow("numbers stay") << "1000"
                                  << "1000" << 1000.0 << "7"
                                  << "7" << 7.0;
    QTest::newRow("pulses 0 emptied and kept; excess 0 is valid") << "0"
                                                                  << "" << 1024.0 << "0"
                                                                  << "0" << 0.0;
    QTest::newRow("empty pulses keep the old value; empty excess is 0") << ""
                                                                        << "" << 1024.0 << ""
                                                                        << "" << 0.0;
    QTest::newRow("pasted texts that are no number are emptied") << "12x"
                                                                 << "" << 1024.0 << "1,5"
                                                                 << "" << 0.0;
  }

  // Focus leaving a field runs its check; apply takes what the fields then hold.
  void encoderExitChecks() {
    QFETCH(QString, pulses);
    QFETCH(QString, pulsesAfter);
    QFETCH(double, pulsesApplied);
    QFETCH(QString, excess);
    QFETCH(QString, excessAfter);
    QFETCH(double, excessApplied);
    Create({{"EL-Code", "GrayExcess"}, {"EL-Puls/360", "1024"}, {"EL-Excess-Value", "50"}});
    ShowEncoderActive(EncoderAxis::El);
    enc.pulses->setFocus();
    QTRY_VERIFY(enc.pulses->hasFocus());
    enc.pulses->setText(pulses);
    enc.excess->setFocus();  // focus leaves the pulses field
    QTRY_VERIFY(enc.excess->hasFocus());
    QCOMPARE(enc.pulses->text(), pulsesAfter);
    enc.excess->setText(excess);
    Click(enc.apply);  // focus leaves the excess field, then apply
    QCOMPARE(enc.excess->text(), excessAfter);
    QCOMPARE(State().ElPulsesPer360, pulsesApplied);
    QCOMPARE(State().ElExcessValue, excessApplied);
    QVERIFY(encoder->isVisible());  // apply does not close the dialog
  }

  // Opening the other axis while the dialog is open fills the same dialog; apply
  // then changes only that axis.
  void encoderApplyChangesOnlyTheAxisShown() {
    Create({{"AZ-Code", "Binary"},
            {"AZ-Puls/360", "32768"},
            {"AZ-Excess-Value", "10"},
            {"AZ-Inverse", "0"},
            {"EL-Code", "Bcd360"},
            {"EL-Puls/360", "1024"},
            {"EL-Excess-Value", "0"},
            {"EL-Inverse", "1"}});
    OpenEncoder(EncoderAxis::Az);
    QVERIFY(enc.binary->isChecked());
    OpenEncoder(EncoderAxis::El);
    QCOMPARE(enc.group->title(), QStringLiteral("El-Encoder"));
    QVERIFY(enc.bcd360->isChecked());
    QVERIFY(enc.reverse->isChecked());
    QCOMPARE(enc.pulses->text(), QStringLiteral(" 1024"));
    QVERIFY(!enc.excess->isEnabled());

    Click(enc.grayExcess);
    enc.pulses->setText(QStringLiteral("512"));
    enc.excess->setText(QStringLiteral("64"));
    Click(enc.reverse);
    Click(enc.apply);
    const StationState& s = State();
    QCOMPARE(s.ElCode, std::optional(EncoderCode::GrayExcess));
    QCOMPARE(s.ElPulsesPer360, 512.0);
    QCOMPARE(s.ElExcessValue, 64.0);
    QVERIFY(!s.ElInverse);
    QCOMPARE(s.AzCode, std::optional(EncoderCode::Binary));
    QCOMPARE(s.AzPulsesPer360, 32768.0);
    QCOMPARE(s.AzExcessValue, 10.0);
    QVERIFY(!s.AzInverse);

    // Values typed but not applied are lost when the dialog is filled again.
    enc.pulses->setText(QStringLiteral("99"));
    OpenEncoder(EncoderAxis::El);
    QCOMPARE(enc.pulses->text(), QStringLiteral("  512"));
  }

  // What the encoder word cannot hold (15 bits for azimuth, 10 for elevation) is
  // refused on apply; the axis keeps its encoder.
  void encoderBeyondItsWordIsRefused() {
    struct Case {
      EncoderAxis axis;
      const char* pulses;
      const char* excess;
      bool grayExcess;
    };
    const Case cases[] = {{EncoderAxis::Az, "1000000", "0", false},
                          {EncoderAxis::El, "1025", "0", false},
                          {EncoderAxis::El, "1000", "30", true}};
    for (const Case& c : cases) {
      Create({});
      const StationState before = State();
      OpenEncoder(c.axis);
      Click(c.grayExcess ? enc.grayExcess : enc.binary);
      enc.pulses->setText(QString::fromLatin1(c.pulses));
      enc.excess->setText(QString::fromLatin1(c.excess));
      Click(enc.apply);
      QCOMPARE(boxes->Warnings(), QStringList{QStringLiteral("InputError!")});
      QCOMPARE(State().AzPulsesPer360, before.AzPulsesPer360);
      QCOMPARE(State().ElPulsesPer360, before.ElPulsesPer360);
      QCOMPARE(State().ElCode, before.ElCode);
      QCOMPARE(State().ElExcessValue, before.ElExcessValue);
      boxes->messages.clear();
    }
  }

  void encoderAxisWithoutCode() {
    // An unknown code in the settings file leaves the axis without one. Right after
    // start-up "Gray" is checked; apply gives the axis that code.
    Create({{"AZ-Code", "gray"}});
    QVERIFY(!State().AzCode.has_value());
    OpenEncoder(EncoderAxis::Az);
    QVERIFY(enc.gray->isChecked());
    Click(enc.apply);
    QCOMPARE(State().AzCode, std::optional(EncoderCode::Gray));

    // Later the radio buttons stay as the last axis left them.
    Create({{"AZ-Code", "gray"}, {"EL-Code", "Bcd360"}});
    OpenEncoder(EncoderAxis::El);
    QVERIFY(enc.bcd360->isChecked());
    OpenEncoder(EncoderAxis::Az);
    QCOMPARE(enc.group->title(), QStringLiteral("AZ-Encoder"));
    QVERIFY(enc.bcd360->isChecked());
  }

  // --- configuration table ---

  void tableLayout() {
    QCOMPARE(cfg->windowTitle(), QStringLiteral("Config Table"));
    QGroupBox* system = GroupTitled(cfg, QStringLiteral("System"));
    QGroupBox* rows = GroupTitled(cfg, QStringLiteral("Zentavor"));
    main->show();
    OpenTable();
    QVERIFY(QTest::qWaitForWindowExposed(cfg));
    QCOMPARE(cfg->pos(), QPoint(53, 143));
    // The station's settings as they always were, the motion guards' below them.
    QCOMPARE(cfg->frameGeometry().size(), QSize(155, 483));
    QVERIFY(!cfg->isModal());
    QVERIFY(!cfg->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!cfg->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const QStringList captions = {
        "AZ-P/360 = ", "EL-P/360 = ", "AZ-ExVal. = ", "EL-ExVal. = ", "AZ-Offset =", "EL-Offset = ",
        "QTH-Lon.= ",  "QTH-Lat.=",   "AZ-Park.=",    "EL-Park.=",    "AZ-Prec.=",   "EL-Prec.="};
    const QStringList names = {"AzPulsesPer360", "ElPulsesPer360", "AzExcessValue", "ElExcessValue",
                               "AzOffset",       "ElOffset",       "QthLongitude",  "QthLatitude",
                               "AzParkPosition", "ElParkPosition", "AzPrecision",   "ElPrecision"};
    QLabel* first = nullptr;
    QLabel* previous = nullptr;
    for (std::size_t i = 0; i < kCfgRowCount; ++i) {
      QLabel* caption = FindByText<QLabel>(rows, captions[qsizetype(i)]);
      QLabel* value = Find<QLabel>(cfg, qPrintable(names[qsizetype(i)] + QStringLiteral("Value")));
      QCOMPARE(value->parentWidget(), static_cast<QWidget*>(rows));
      // One right-aligned column, rows 16 pixels apart, level with their captions.
      if (first == nullptr) first = value;
      QVERIFY(value->alignment().testFlag(Qt::AlignRight));
      QCOMPARE(value->geometry().right(), first->geometry().right());
      QCOMPARE(value->y(), caption->y());
      if (previous != nullptr) QCOMPARE(value->y() - previous->y(), 16);
      previous = value;
    }
    QCOMPARE(Find<QLabel>(cfg, "PortValue")->parentWidget(), static_cast<QWidget*>(system));
    QCOMPARE(FindByText<QLabel>(system, QStringLiteral("LPT-Port = "))->parentWidget(),
             static_cast<QWidget*>(system));
    QGroupBox* motion = GroupTitled(cfg, QStringLiteral("Motion"));
    for (const MotionField& field : kMotionFields) {
      QLabel* value = Find<QLabel>(cfg, qPrintable(QString::fromLatin1(field.Key) + QStringLiteral("Value")));
      QCOMPARE(value->parentWidget(), static_cast<QWidget*>(motion));
      QCOMPARE(value->geometry().right(), first->geometry().right());
      QVERIFY(motion->contentsRect().contains(value->geometry()));
    }
    QVERIFY(motion->geometry().bottom() < cfg->height());
  }

  // --- the motion dialog ---

  // Filled with the settings in force; OK takes every field, or shows "InputError!"
  // and stays open at the field to correct; the table follows.
  void motionDialog() {
    OpenTable();
    Action({"Config", "Motion..."})->trigger();
    auto* dialog = Find<QDialog>(main, "MotionDialog");
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Motion"));
    auto field = [dialog](const char* key) {
      return Find<QLineEdit>(dialog, qPrintable(QString::fromLatin1(key) + QStringLiteral("Field")));
    };
    auto tableText = [this](const char* key) {
      return Find<QLabel>(cfg, qPrintable(QString::fromLatin1(key) + QStringLiteral("Value")))->text();
    };
    // The test station starts with every guard off.
    QCOMPARE(field("StallSeconds")->text(), QStringLiteral("0"));
    QCOMPARE(field("AzMax")->text(), QStringLiteral("720"));
    QCOMPARE(tableText("AzMax"), QStringLiteral("720"));
    QVERIFY(field("StallDegrees")->toolTip().contains(QStringLiteral("degrees from 0.01 to 45")));

    field("StallSeconds")->setText(QStringLiteral("5"));
    field("HysteresisDegrees")->setText(QStringLiteral("0,5"));  // a decimal comma
    Find<QDialogButtonBox>(dialog, "MotionButtons")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes->Warnings(), QStringList{QStringLiteral("InputError!")});
    QVERIFY(dialog->isVisible());
    QCOMPARE(field("HysteresisDegrees")->selectedText(), QStringLiteral("0,5"));
    QCOMPARE(station->core.Motion().StallSeconds, 0.0);

    field("HysteresisDegrees")->setText(QStringLiteral("0.5"));
    field("MoveSeconds")->setText(QStringLiteral(" 50-59 "));
    Find<QDialogButtonBox>(dialog, "MotionButtons")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes->Warnings().size(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(station->core.Motion().StallSeconds, 5.0);
    QCOMPARE(station->core.Motion().HysteresisDegrees, 0.5);
    QCOMPARE(tableText("MoveSeconds"), QStringLiteral("50-59"));
    QVERIFY(
        FileLines(QString::fromLatin1(kSettingsFileName)).contains(QStringLiteral("HysteresisDegrees=0.5")));
  }

  // Config > DX Locator: the prompt shows the locator in force; a proper one is kept
  // in upper case and saved, a bad one refused with "InputError!", an empty one
  // removes the DX station.
  void dxLocatorPrompt() {
    answers.push_back(QStringLiteral("io91wm"));
    answers.push_back(QStringLiteral("IO9"));
    answers.push_back(QStringLiteral("jo62"));  // a grid square, as EME exchanges give it
    answers.push_back(QString());
    Action({"Config", "DX Locator"})->trigger();
    QCOMPARE(inputCalls.back().caption, QStringLiteral("DX Locator"));
    QCOMPARE(inputCalls.back().prompt,
             QStringLiteral("DX station's locator (6 or 4 characters, empty: none)"));
    QCOMPARE(inputCalls.back().defaultText, QString());
    QCOMPARE(station->core.Eme().DxLocator, std::string("IO91WM"));
    QVERIFY(FileLines(QString::fromLatin1(kSettingsFileName)).contains(QStringLiteral("DxLocator=IO91WM")));

    Action({"Config", "DX Locator"})->trigger();
    QCOMPARE(inputCalls.back().defaultText, QStringLiteral("IO91WM"));
    QCOMPARE(boxes->Warnings(), QStringList{QStringLiteral("InputError!")});
    QCOMPARE(station->core.Eme().DxLocator, std::string("IO91WM"));

    Action({"Config", "DX Locator"})->trigger();
    QCOMPARE(station->core.Eme().DxLocator, std::string("JO62"));
    QVERIFY(FileLines(QString::fromLatin1(kSettingsFileName)).contains(QStringLiteral("DxLocator=JO62")));

    Action({"Config", "DX Locator"})->trigger();
    QCOMPARE(station->core.Eme().DxLocator, std::string());
    QVERIFY(FileLines(QString::fromLatin1(kSettingsFileName)).contains(QStringLiteral("DxLocator=")));
  }

  void tableFormats_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("stored");  // in the settings file
    QTest::addColumn<QString>("text");
    QTest::newRow("pulses 360 after two spaces") << int(CfgRow::AzPulsesPer360) << "360"
                                                 << "  360";
    QTest::newRow("EL pulses 1024") << int(CfgRow::ElPulsesPer360) << "1024"
                                    << " 1024";
    QTest::newRow("excess 0") << int(CfgRow::AzExcessValue) << "0"
                              << "    0";
    QTest::newRow("EL excess -120") << int(CfgRow::ElExcessValue) << "-120"
                                    << " -120";
    QTest::newRow("offset 0 after one space") << int(CfgRow::AzOffset) << "0"
                                              << " 0.00";
    QTest::newRow("EL offset -1.5") << int(CfgRow::ElOffset) << "-1.5"
                                    << "-1.50";
    QTest::newRow("longitude -11.625") << int(CfgRow::QthLongitude) << "-11.625"
                                       << "-11.6250";
    QTest::newRow("latitude 46.7292") << int(CfgRow::QthLatitude) << "46.7292"
                                      << "46.7292";
    QTest::newRow("park azimuth 180") << int(CfgRow::AzParkPosition) << "180"
                                      << "180.00";
    QTest::newRow("park elevation 5") << int(CfgRow::ElParkPosition) << "5"
                                      << " 5.00";
    QTest::newRow("precision 1") << int(CfgRow::AzPrecision) << "1"
                                 << "1.00";
    QTest::newRow("EL precision 0.25, below half a step") << int(CfgRow::ElPrecision) << "0.25"
                                                          << "0.25\u21920.5";
    QTest::newRow("EL precision 0.5") << int(CfgRow::ElPrecision) << "0.5"
                                      << "0.50";
    QTest::newRow("only the first 10 characters") << int(CfgRow::AzParkPosition) << "1.234e8"
                                                  << "123400000.";
  }

  void tableFormats() {
    QFETCH(int, row);
    QFETCH(QString, stored);
    QFETCH(QString, text);
    const CfgRowInfo& setting = CfgRowFor(static_cast<CfgRow>(row));
    Create({{KeyOf(setting.Field), stored.toStdString()}});
    OpenTable();
    QCOMPARE(ValueLabel(setting.Row)->text(), text);
    QCOMPARE(PortText(), QStringLiteral("1"));
  }

  void tableOpensFromItsMenuCommandAndGivesTheFocusBack() {
    main->show();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    Find<QPushButton>(main, "UpButton")->setFocus();
    OpenTable();
    QTRY_VERIFY(main->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Find<QPushButton>(main, "LeftButton")));
  }

  void tablePortRowFollowsTheChoice() {
    Action({"Config", "LPT", "LPT2"})->trigger();
    OpenTable();
    QCOMPARE(PortText(), QStringLiteral("2"));
    Action({"Config", "LPT", "LPT1"})->trigger();
    QCOMPARE(PortText(), QStringLiteral("1"));
    Action({"Config", "LPT", "LPT2"})->trigger();
    QCOMPARE(PortText(), QStringLiteral("2"));
    // A closed window is not written to; it shows the mark when opened.
    cfg->close();
    Action({"Config", "LPT", "LPT1"})->trigger();
    QCOMPARE(PortText(), QStringLiteral("2"));
    OpenTable();
    QCOMPARE(PortText(), QStringLiteral("1"));
  }

  // The copy is taken when the Config menu opens and shown when the window becomes
  // visible: encoder changes wait until it is closed and opened again, and
  // "Cfg-Table" on the open window does not refill it.
  void tableShowsItsCopyOfTheLastOpening() {
    QCOMPARE(State().AzPulsesPer360, 360.0);
    OpenTable();
    QCOMPARE(ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral("  360"));

    OpenEncoder(EncoderAxis::Az);
    enc.pulses->setText(QStringLiteral("8192"));
    Click(enc.apply);
    QCOMPARE(State().AzPulsesPer360, 8192.0);
    QCOMPARE(ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral("  360"));
    OpenTable();  // menu opened, command chosen, window already open
    QCOMPARE(ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral("  360"));

    // That opening of the menu took the new copy.
    cfg->close();
    QVERIFY(!cfg->isVisible());
    ShowTableFromTheLastCopy();
    QCOMPARE(ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral(" 8192"));
  }

  void shutDownClosesTheTable() {
    main->show();
    OpenTable();
    main->close();
    QVERIFY(!cfg->isVisible());
  }

  // --- the example settings file of the documentation ---

  // Started in a folder holding the example, the program takes its settings; a
  // save after a change rewrites only the lines of the station's 22 keys, and of
  // those only the changed one.
  void exampleSettingsFileRoundTrip() {
    station.reset();
    const QString example = QStringLiteral(ZABS_SOURCE_DIR "/docs/zentavor.ini");
    const QString path = workDir->settings();
    QFile::remove(path);
    QVERIFY2(QFile::copy(example, path), qPrintable(example));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList before = FileLines(path);
    QVERIFY(before.size() > 22);
    Create();

    const StationState& s = State();
    QCOMPARE(s.LptPort, 1);
    QVERIFY(Action({"Config", "LPT", "LPT1"})->isChecked());
    QCOMPARE(s.AzPulsesPer360, 3600.0);
    QCOMPARE(s.ElPulsesPer360, 1024.0);
    QCOMPARE(s.AzExcessValue, 248.0);
    QCOMPARE(s.AzCode, std::optional(EncoderCode::GrayExcess));
    QCOMPARE(s.ElCode, std::optional(EncoderCode::Gray));
    QVERIFY(!s.AzInverse);
    QVERIFY(s.ElInverse);
    QCOMPARE(s.AzOffset, -1.5);
    QCOMPARE(s.ElPrecision, 0.5);
    QCOMPARE(s.ElParkPosition, 89.0);
    // The default place, which the program tells as no station set.
    QCOMPARE(s.QthLatitude, 46.7292);
    QCOMPARE(s.QthLongitude, -11.625);
    QCOMPARE(s.TrackInterval, std::uint16_t{60});
    QVERIFY(Action({"Track", "Interval", "1 Min."})->isChecked());
    QCOMPARE(QString::fromStdString(s.CygnusDec), QStringLiteral("40:44.00"));

    answers.push_back(QStringLiteral("2.25"));
    Action({"Config", "Offset", "AZ-Offset"})->trigger();
    Action({"File", "Save Config"})->trigger();

    const QStringList after = FileLines(path);
    QCOMPARE(after.size(), before.size());
    QStringList changedKeys;
    for (qsizetype i = 0; i < before.size(); ++i) {
      if (after[i] == before[i]) continue;
      const QString key = before[i].section(QLatin1Char('='), 0, 0).trimmed();
      QVERIFY2(kStationKeys.contains(key),
               qPrintable(Qs("line " + IntegerText(i + 1) + " changed: ") + before[i]));
      changedKeys << key;
      QCOMPARE(after[i], key + QStringLiteral("=2.25"));
    }
    QCOMPARE(changedKeys, QStringList{QStringLiteral("AZ-Offset")});
    // Every one of the 22 keys is in the example.
    std::set<QString> present;
    for (const QString& line : before) present.insert(line.section(QLatin1Char('='), 0, 0));
    for (const QString& key : kStationKeys) QVERIFY2(present.count(key) == 1, qPrintable(key));
  }
};

QTEST_MAIN(ConfigWindowsTest)
#include "ConfigWindowsTest.moc"
