// Window tests of the Config menu on the offscreen platform: the numeric prompts,
// the QTH locator entry, the encoder dialog and the configuration table, with the
// input and message boxes answered through their hooks. Also: the example settings
// file of the documentation read and written back by the program.

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QtTest>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <set>

#include "TestSupport.h"
#include "app/CfgTableUnit.h"
#include "app/Dialogs.h"
#include "app/EncoderUnit.h"
#include "app/MainUnit.h"

using namespace zabs;

namespace {

// A port with nothing behind it: the status register reads "no line".
class NullBus : public PortBus {
 public:
  void PortOut(std::uint16_t, std::uint8_t) override {}
  std::uint8_t PortIn(std::uint16_t) override { return 0x78; }
  void EmergencyStop() noexcept override {}
};

bool Near(double a, double b, double tolerance = 1e-9) { return std::fabs(a - b) <= tolerance; }

QString Deg(const char* utf8) { return QString::fromUtf8(utf8); }

// In the tables of typed entries, this text stands for the "Cancel" button.
const QString kCancel = QStringLiteral("<Cancel>");
std::optional<QString> Answer(const QString& typed) {
  if (typed == kCancel) return std::nullopt;
  return typed;
}

// The 22 keys of the station section, as a save writes them.
const QStringList kStationKeys = {
    "LPT-Port",        "AZ-Puls/360",     "EL-Puls/360",  "AZ-Excess-Value", "EL-Excess-Value",
    "AZ-Inverse",      "EL-Inverse",      "AZ-Code",      "EL-Code",         "AZ-Offset",
    "EL-Offset",       "AZ-Precision",    "EL-Precision", "AZ-Parkposition", "EL-Parkposition",
    "QTH-Lat.",        "QTH-Lon.",        "Interval",     "CassiopeiaRec.",  "CassiopeiaDec.",
    "CygnusRec.",      "CygnusDec."};

QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

}  // namespace

class ConfigWindowsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempWorkingDir> workDir;
  std::unique_ptr<NullBus> bus;
  std::unique_ptr<ManualClock> clock;
  std::unique_ptr<TMainForm> form;
  std::unique_ptr<TCfgForm> cfg;
  std::unique_ptr<TEncoderForm> encoder;

  // Answers for the input box, in order; nothing means "Cancel" (the default text
  // comes back). Every call is recorded.
  struct InputCall {
    QString caption, prompt, defaultText;
  };
  std::deque<std::optional<QString>> answers;
  std::vector<InputCall> inputCalls;
  QStringList warnings;
  QStringList errors;
  bool unexpectedInput = false;

  void Create() {
    encoder.reset();
    cfg.reset();
    form.reset();
    bus = std::make_unique<NullBus>();
    clock = std::make_unique<ManualClock>();
    form = test::QuietMainForm(*bus, *clock);
    // The program's start order: the table window, then (after the about box) the
    // encoder dialog.
    TMainForm* main = form.get();
    cfg = std::make_unique<TCfgForm>(
        [main] { return std::pair{main->LPT1->isChecked(), main->LPT2->isChecked()}; }, main);
    form->CfgForm = cfg.get();
    encoder = std::make_unique<TEncoderForm>(form->Station, main);
    form->EncoderForm = encoder.get();
  }

  // The user opens the Config menu, which refreshes the table's copy.
  void OpenConfigMenu() { emit form->ConfigMenu->aboutToShow(); }

  // Config menu, then "Cfg-Table".
  void OpenTable() {
    OpenConfigMenu();
    form->CfgTable->trigger();
    QVERIFY(cfg->isVisible());
  }

  QAction* PromptAction(NumericPrompt which) {
    switch (which) {
      case NumericPrompt::AzOffset: return form->AntAZOffset;
      case NumericPrompt::ElOffset: return form->AntElOffset;
      case NumericPrompt::Latitude: return form->Latitude;
      case NumericPrompt::Longitude: return form->Longitude;
      case NumericPrompt::AzParkPosition: return form->AzParkPos;
      case NumericPrompt::ElParkPosition: return form->ELParkpos;
      case NumericPrompt::AzPrecision: return form->AZPrec;
      case NumericPrompt::ElPrecision: return form->ElPrec;
    }
    return nullptr;
  }

  // Clicks a control of the encoder dialog with the mouse, as the user does: the
  // focus moves to it first.
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

  void ShowEncoderActive(EncoderAxis axis) {
    if (axis == EncoderAxis::Az) form->AZP3601->trigger();
    else form->ELP3601->trigger();
    QVERIFY(encoder->isVisible());
    encoder->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(encoder.get()));
  }

 private slots:
  void init() {
    workDir = std::make_unique<test::TempWorkingDir>();
    answers.clear();
    inputCalls.clear();
    warnings.clear();
    errors.clear();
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
    ui::SetMessageBoxHook([this](ui::MessageKind kind, const QString& text) {
      if (kind == ui::MessageKind::Warning) warnings << text;
      if (kind == ui::MessageKind::Error) errors << text;
    });
    Create();
  }

  void cleanup() {
    QVERIFY2(!unexpectedInput, "an input box that the test did not answer");
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('|'))));
    encoder.reset();
    cfg.reset();
    form.reset();
    workDir.reset();
    ui::SetInputBoxHook({});
    ui::SetMessageBoxHook({});
  }

  // --- numeric prompts ---

  void promptsShowTheirCaptionPromptAndDefault() {
    struct Row {
      NumericPrompt which;
      const char* caption;
      const char* prompt;
      double StationState::*field;
      double value;
      const char* defaultText;
    };
    const Row rows[] = {
        {NumericPrompt::AzOffset, "Input Az-Offset", "-15\u00B0...+15\u00B0", &StationState::AzOffset, -1.5, "-1.50"},
        {NumericPrompt::ElOffset, "Input El-Offset", "-15\u00B0...+15\u00B0", &StationState::ElOffset, 0, "0.00"},
        {NumericPrompt::Latitude, "Input Latitude", "North = +,   South = -", &StationState::QthLatitude, 46.72921, "46.7292"},
        {NumericPrompt::Longitude, "Input Longitude", "West = +,   East = -", &StationState::QthLongitude, -11.625, "-11.6250"},
        {NumericPrompt::AzParkPosition, "Input Park-Azimut", "0\u00B0 - 360\u00B0", &StationState::AzParkPosition, 180, "180.00"},
        {NumericPrompt::ElParkPosition, "Input Park-Elevation", "0\u00B0 - 90\u00B0", &StationState::ElParkPosition, 45, "45.00"},
        {NumericPrompt::AzPrecision, "Input AZ-Rotor Precision", "0\u00B0 - 10\u00B0", &StationState::AzPrecision, 1, "1.00"},
        {NumericPrompt::ElPrecision, "Input El-Rotor Precision", "0\u00B0 - 10\u00B0", &StationState::ElPrecision, 0.5, "0.50"},
        // A value from the settings file whose text is longer than 10 characters.
        {NumericPrompt::AzParkPosition, "Input Park-Azimut", "0\u00B0 - 360\u00B0", &StationState::AzParkPosition, 123456789.125, "123456789."},
    };
    for (const Row& r : rows) {
      form->Station.*r.field = r.value;
      inputCalls.clear();
      answers.push_back(QString());  // an empty entry: refused, nothing changes
      PromptAction(r.which)->trigger();
      QCOMPARE(inputCalls.size(), std::size_t{1});
      QCOMPARE(inputCalls[0].caption, QString::fromLatin1(r.caption));
      QCOMPARE(inputCalls[0].prompt, Deg(r.prompt));
      QCOMPARE(inputCalls[0].defaultText, QString::fromLatin1(r.defaultText));
      QCOMPARE(form->Station.*r.field, r.value);
    }
    QCOMPARE(warnings.size(), static_cast<qsizetype>(std::size(rows)));
    for (const QString& w : warnings) QCOMPARE(w, QStringLiteral("InputError!"));
  }

  void promptEntries_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("typed");  // or kCancel
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("label");  // the open table's value label afterwards

    const int azOff = int(NumericPrompt::AzOffset), elOff = int(NumericPrompt::ElOffset);
    const int lat = int(NumericPrompt::Latitude), lon = int(NumericPrompt::Longitude);
    const int azPark = int(NumericPrompt::AzParkPosition), elPark = int(NumericPrompt::ElParkPosition);
    const int azPrec = int(NumericPrompt::AzPrecision), elPrec = int(NumericPrompt::ElPrecision);
    const QString cancel = kCancel;
    QTest::newRow("offset 15 at the upper bound") << azOff << 0.0 << "15" << true << 15.0 << "15.00";
    QTest::newRow("offset -15 at the lower bound") << elOff << 0.0 << "-15" << true << -15.0 << "-15.00";
    QTest::newRow("offset 15.001 refused") << azOff << 1.0 << "15.001" << false << 1.0 << " 1.00";
    QTest::newRow("decimal comma refused") << azOff << 1.0 << "1,5" << false << 1.0 << " 1.00";
    QTest::newRow("2e1 is 20: too much for an offset") << elOff << 1.0 << "2e1" << false << 1.0 << " 1.00";
    QTest::newRow("2e1 is 20: a park azimuth") << azPark << 180.0 << "2e1" << true << 20.0 << "20.00";
    QTest::newRow("latitude judged by its first 10 characters")
        << lat << 46.0 << "12.3456789123" << true << 12.3456789 << "12.3457";
    QTest::newRow("latitude 90.5 refused") << lat << 46.0 << "90.5" << false << 46.0 << "46.0000";
    QTest::newRow("longitude from a locator, 348.375") << lon << 0.0 << "348.375" << true << 348.375 << "348.3750";
    QTest::newRow("longitude -11.625 for the same place") << lon << 0.0 << "-11.625" << true << -11.625 << "-11.6250";
    QTest::newRow("longitude 360.5 refused") << lon << 0.0 << "360.5" << false << 0.0 << "0.0000";
    QTest::newRow("park elevation 90") << elPark << 45.0 << "90" << true << 90.0 << "90.00";
    QTest::newRow("precision 0") << azPrec << 1.0 << "0" << true << 0.0 << "0.00";
    QTest::newRow("negative precision refused") << elPrec << 1.0 << "-0.1" << false << 1.0 << "1.00";
    QTest::newRow("leading blanks are taken") << elPrec << 1.0 << "  2.5" << true << 2.5 << "2.50";
    QTest::newRow("trailing blank refused") << elPrec << 1.0 << "2.5 " << false << 1.0 << "1.00";
    QTest::newRow("empty entry refused") << azOff << 1.0 << "" << false << 1.0 << " 1.00";
    QTest::newRow("Cancel stores the shown default, rounded") << azOff << 1.234 << cancel << true << 1.23 << "1.23";
    QTest::newRow("Cancel on a value out of bounds is refused") << azOff << 20.0 << cancel << false << 20.0 << "20.00";
  }

  // Each entry with the table window open: the setting, the table's copy and its
  // label follow an accepted entry; a refused one changes nothing and says so.
  void promptEntries() {
    QFETCH(int, which);
    QFETCH(double, start);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(double, expected);
    QFETCH(QString, label);
    const NumericPrompt prompt = static_cast<NumericPrompt>(which);
    const NumericPromptSpec& spec = NumericPromptFor(prompt);
    form->Station.*spec.Field = start;
    OpenTable();
    const CfgSnapshot before = cfg->Snapshot;

    answers.push_back(Answer(typed));
    PromptAction(prompt)->trigger();

    QVERIFY2(Near(form->Station.*spec.Field, expected), qPrintable(QString::number(form->Station.*spec.Field)));
    QCOMPARE(warnings, accepted ? QStringList{} : QStringList{QStringLiteral("InputError!")});
    QVERIFY(Near(cfg->Snapshot[spec.TableRow], accepted ? expected : before[spec.TableRow]));
    QCOMPARE(cfg->ValueLabel(spec.TableRow)->text(), label);
    // No other row of the table moved.
    for (const CfgRowSpec& row : CfgRows()) {
      if (row.Row != spec.TableRow) QCOMPARE(cfg->Snapshot[row.Row], before[row.Row]);
    }
  }

  void promptWithTheTableClosedShowsOnTheNextOpening() {
    form->Station.AzOffset = 0;
    OpenConfigMenu();
    answers.push_back(QStringLiteral("5"));
    form->AntAZOffset->trigger();
    QCOMPARE(form->Station.AzOffset, 5.0);
    QCOMPARE(cfg->Snapshot[CfgRow::AzOffset], 5.0);
    QCOMPARE(cfg->ValueLabel(CfgRow::AzOffset)->text(), QString());  // not shown yet
    // Opened without the Config menu in between: the copy the prompt wrote is shown.
    form->CfgTableClick();
    QCOMPARE(cfg->ValueLabel(CfgRow::AzOffset)->text(), QStringLiteral(" 5.00"));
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
    const CfgSnapshot before = cfg->Snapshot;

    answers.push_back(Answer(typed));
    form->QTHLocator->trigger();
    QCOMPARE(inputCalls.size(), std::size_t{1});
    QCOMPARE(inputCalls[0].caption, QStringLiteral("Input QTH-Locator"));
    QCOMPARE(inputCalls[0].prompt, QString());
    QCOMPARE(inputCalls[0].defaultText, QString());  // empty on first use

    QVERIFY2(Near(form->Station.QthLatitude, latitude, 5e-5), qPrintable(QString::number(form->Station.QthLatitude)));
    QVERIFY2(Near(form->Station.QthLongitude, longitude, 5e-5), qPrintable(QString::number(form->Station.QthLongitude)));
    QCOMPARE(warnings, accepted ? QStringList{} : QStringList{QStringLiteral("InputError!")});
    // The open table shows the new position at once, with 4 decimals; its copies
    // wait for the next opening of the Config menu.
    QCOMPARE(cfg->ValueLabel(CfgRow::QthLatitude)->text(), QString::number(latitude, 'f', 4));
    QCOMPARE(cfg->ValueLabel(CfgRow::QthLongitude)->text(), QString::number(longitude, 'f', 4));
    QCOMPARE(cfg->Snapshot.Values, before.Values);

    // The text entered is the next default, in upper case when it was accepted.
    answers.push_back(std::nullopt);
    form->QTHLocator->trigger();
    QCOMPARE(inputCalls.size(), std::size_t{2});
    QCOMPARE(inputCalls[1].defaultText, nextDefault);
  }

  // --- encoder dialog ---

  void encoderDialogLayout() {
    QCOMPARE(encoder->windowTitle(), QStringLiteral(" Define Encoder"));
    QCOMPARE(encoder->GroupBox1->title(), QStringLiteral("Encoder"));  // never shown
    QCOMPARE(encoder->GroupBox1->geometry(), QRect(0, 0, 153, 145));
    struct Row {
      QWidget* control;
      QString caption;
      QRect place;
    };
    const Row rows[] = {
        {encoder->RadioButton1, "Binary", {8, 16, 57, 17}},
        {encoder->RadioButton2, "Gray", {8, 32, 49, 17}},
        {encoder->RadioButton3, "Gray-Excess", {8, 48, 89, 17}},
        {encoder->RadioButton4, "BCD360", {88, 16, 62, 17}},
        {encoder->CheckBox1, "Reverse", {8, 72, 65, 17}},
        {encoder->Button1, "apply", {104, 64, 41, 25}},
        {encoder->Label1, "Puls  / 360 = ", {8, 96, 80, 13}},
        {encoder->Edit1, "", {88, 96, 57, 17}},
        {encoder->Label2, "Excess Value = ", {8, 120, 80, 13}},
        {encoder->Edit2, "", {88, 120, 57, 17}},
    };
    // The rows keep their places and spacing, moved down as a whole where the style
    // starts the frame's inside lower than the designed first row (Fusion).
    const int shift = std::max(0, encoder->GroupBox1->contentsRect().top() - 16);
    for (const Row& r : rows) {
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(r.control)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(r.control)) text = l->text();
      if (auto* e = qobject_cast<QLineEdit*>(r.control)) text = e->text();
      QCOMPARE(text, r.caption);
      QCOMPARE(r.control->parentWidget(), static_cast<QWidget*>(encoder->GroupBox1));
      QCOMPARE(r.control->geometry(), r.place.translated(0, shift));
    }
    QVERIFY(encoder->RadioButton2->isChecked());
    // Title bar: the close box only.
    const Qt::WindowFlags flags = encoder->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

    // The designed tab order.
    const QList<QWidget*> order = {encoder->RadioButton2, encoder->RadioButton3, encoder->RadioButton1,
                                   encoder->Edit1,        encoder->Edit2,        encoder->CheckBox1,
                                   encoder->Button1,      encoder->RadioButton4};
    QList<QWidget*> chain;
    QWidget* w = encoder->RadioButton2;
    do {
      if (order.contains(w)) chain << w;
      w = w->nextInFocusChain();
    } while (w != encoder->RadioButton2 && chain.size() < 20);
    QCOMPARE(chain, order);
  }

  void encoderDialogOpensWithoutBlockingAndHoldsItsSize() {
    form->show();
    form->AZP3601->trigger();
    QVERIFY(encoder->isVisible());
    QVERIFY(!encoder->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(form->isEnabled());
    QVERIFY(QTest::qWaitForWindowExposed(encoder.get()));
    QCOMPARE(encoder->pos(), QPoint(466, 180));
    const QSize outer(161, 175);
    QCOMPARE(encoder->frameGeometry().size(), outer);
    // Dragging the border or any other resize ends at the same outer size.
    encoder->resize(300, 260);
    QCOMPARE(encoder->frameGeometry().size(), outer);
    encoder->setGeometry(466, 180, 100, 100);
    QCOMPARE(encoder->frameGeometry().size(), outer);
    // The close box hides it; it keeps its state for the next opening.
    encoder->close();
    QVERIFY(!encoder->isVisible());
  }

  // Each window comes up at its designed place every time it is opened, wherever
  // the user had dragged it; a window that is open stays where it is.
  void windowsReopenAtTheirDesignedPlace_data() {
    QTest::addColumn<bool>("table");
    QTest::newRow("configuration table") << true;
    QTest::newRow("encoder dialog") << false;
  }
  void windowsReopenAtTheirDesignedPlace() {
    QFETCH(bool, table);
    QWidget* window = table ? static_cast<QWidget*>(cfg.get()) : encoder.get();
    const QPoint designed = table ? QPoint(53, 143) : QPoint(466, 180);
    auto open = [&] {
      if (table) {
        OpenTable();
      } else {
        form->AZP3601->trigger();
      }
    };
    form->show();
    open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->pos(), designed);
    window->move(10, 20);  // dragged by the user
    open();                // the command again while it is open
    QCOMPARE(window->pos(), QPoint(10, 20));
    window->close();
    open();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->pos(), designed);
  }

  void encoderNumberForms_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("360") << 360.0 << "  360";
    QTest::newRow("0") << 0.0 << "    0";
    QTest::newRow("8192") << 8192.0 << " 8192";
    QTest::newRow("32768 fills five") << 32768.0 << "32768";
    QTest::newRow("longer numbers as long as they need") << 1234567.0 << "1234567";
    QTest::newRow("at most 10 characters") << 123456789012.0 << "1234567890";
  }

  void encoderNumberForms() {
    QFETCH(double, value);
    QFETCH(QString, text);
    form->Station.AzPulsesPer360 = value;
    form->Station.AzExcessValue = value;
    form->AZP3601->trigger();
    QCOMPARE(encoder->Edit1->text(), text);
    QCOMPARE(encoder->Edit2->text(), text);
  }

  void encoderFillForAzimuthWithExcess() {
    form->Station.AzCode = EncoderCode::GrayExcess;
    form->Station.AzPulsesPer360 = 8192;
    form->Station.AzExcessValue = 120;
    form->Station.AzInverse = true;
    form->AZP3601->trigger();
    QCOMPARE(encoder->GroupBox1->title(), QStringLiteral("AZ-Encoder"));
    QVERIFY(encoder->RadioButton3->isChecked());
    QVERIFY(!encoder->RadioButton2->isChecked());
    QVERIFY(encoder->CheckBox1->isChecked());
    QCOMPARE(encoder->Edit1->text(), QStringLiteral(" 8192"));
    QCOMPARE(encoder->Edit2->text(), QStringLiteral("  120"));
    QVERIFY(encoder->Edit2->isEnabled());
    QVERIFY(encoder->Label2->isEnabled());
  }

  // Another code than Gray-Excess sets the excess field to " 0" and disables it;
  // apply then stores excess 0 for the axis.
  void encoderExcessFieldFollowsTheCode_data() {
    QTest::addColumn<int>("radio");  // 1 to 4
    QTest::addColumn<int>("code");
    QTest::newRow("Gray") << 2 << int(EncoderCode::Gray);
    QTest::newRow("BCD360") << 4 << int(EncoderCode::Bcd360);
    QTest::newRow("Binary") << 1 << int(EncoderCode::Binary);
  }

  void encoderExcessFieldFollowsTheCode() {
    QFETCH(int, radio);
    QFETCH(int, code);
    form->Station.AzCode = EncoderCode::GrayExcess;
    form->Station.AzExcessValue = 120;
    form->AZP3601->trigger();
    QRadioButton* const radios[] = {encoder->RadioButton1, encoder->RadioButton2,
                                    encoder->RadioButton3, encoder->RadioButton4};
    Click(radios[radio - 1]);
    QVERIFY(radios[radio - 1]->isChecked());
    QCOMPARE(encoder->Edit2->text(), QStringLiteral(" 0"));
    QVERIFY(!encoder->Edit2->isEnabled());
    QVERIFY(!encoder->Label2->isEnabled());
    Click(encoder->Button1);
    QCOMPARE(form->Station.AzCode, std::optional(static_cast<EncoderCode>(code)));
    QCOMPARE(form->Station.AzExcessValue, 0.0);

    // Back to Gray-Excess: the field is enabled again and keeps " 0".
    Click(encoder->RadioButton3);
    QVERIFY(encoder->Edit2->isEnabled());
    QVERIFY(encoder->Label2->isEnabled());
    QCOMPARE(encoder->Edit2->text(), QStringLiteral(" 0"));
  }

  void encoderKeyFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("digits pass") << "8192" << "8192";
    QTest::newRow("minus sign, decimal point and letters are dropped") << "-1.5e2a" << "152";
    QTest::newRow("plus, comma and blank are dropped") << "+1, 2" << "12";
  }

  void encoderKeyFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, result);
    form->Station.AzCode = EncoderCode::GrayExcess;
    form->AZP3601->trigger();
    for (QLineEdit* edit : {encoder->Edit1, encoder->Edit2}) {
      edit->clear();
      QTest::keyClicks(edit, typed);
      QCOMPARE(edit->text(), result);
    }
    // Backspace and the editing keys that type nothing still work; control
    // characters such as Ctrl+V (paste) are dropped.
    QLineEdit* edit = encoder->Edit1;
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
    QTest::newRow("numbers stay") << "4096" << "4096" << 4096.0 << "7" << "7" << 7.0;
    QTest::newRow("pulses 0 emptied and kept; excess 0 is valid") << "0" << "" << 1024.0 << "0" << "0" << 0.0;
    QTest::newRow("empty pulses keep the old value; empty excess is 0") << "" << "" << 1024.0 << "" << "" << 0.0;
    QTest::newRow("pasted texts that are no number are emptied") << "12x" << "" << 1024.0 << "1,5" << "" << 0.0;
  }

  // Focus leaving a field runs its check; apply takes what the fields then hold.
  void encoderExitChecks() {
    QFETCH(QString, pulses);
    QFETCH(QString, pulsesAfter);
    QFETCH(double, pulsesApplied);
    QFETCH(QString, excess);
    QFETCH(QString, excessAfter);
    QFETCH(double, excessApplied);
    form->Station.ElCode = EncoderCode::GrayExcess;
    form->Station.ElPulsesPer360 = 1024;
    form->Station.ElExcessValue = 50;
    ShowEncoderActive(EncoderAxis::El);
    encoder->Edit1->setFocus();
    QTRY_VERIFY(encoder->Edit1->hasFocus());
    encoder->Edit1->setText(pulses);
    encoder->Edit2->setFocus();  // focus leaves Edit1
    QTRY_VERIFY(encoder->Edit2->hasFocus());
    QCOMPARE(encoder->Edit1->text(), pulsesAfter);
    encoder->Edit2->setText(excess);
    Click(encoder->Button1);  // focus leaves Edit2, then apply
    QCOMPARE(encoder->Edit2->text(), excessAfter);
    QCOMPARE(form->Station.ElPulsesPer360, pulsesApplied);
    QCOMPARE(form->Station.ElExcessValue, excessApplied);
    QVERIFY(encoder->isVisible());  // apply does not close the dialog
  }

  // Opening the other axis while the dialog is open fills the same dialog; apply
  // then changes only that axis.
  void encoderApplyChangesOnlyTheAxisShown() {
    StationState& s = form->Station;
    s.AzCode = EncoderCode::Binary;
    s.AzPulsesPer360 = 32768;
    s.AzExcessValue = 10;
    s.AzInverse = false;
    s.ElCode = EncoderCode::Bcd360;
    s.ElPulsesPer360 = 1024;
    s.ElExcessValue = 0;
    s.ElInverse = true;
    form->AZP3601->trigger();
    QVERIFY(encoder->RadioButton1->isChecked());
    form->ELP3601->trigger();
    QCOMPARE(encoder->GroupBox1->title(), QStringLiteral("El-Encoder"));
    QVERIFY(encoder->RadioButton4->isChecked());
    QVERIFY(encoder->CheckBox1->isChecked());
    QCOMPARE(encoder->Edit1->text(), QStringLiteral(" 1024"));
    QVERIFY(!encoder->Edit2->isEnabled());

    Click(encoder->RadioButton3);
    encoder->Edit1->setText(QStringLiteral("512"));
    encoder->Edit2->setText(QStringLiteral("64"));
    Click(encoder->CheckBox1);
    Click(encoder->Button1);
    QCOMPARE(s.ElCode, std::optional(EncoderCode::GrayExcess));
    QCOMPARE(s.ElPulsesPer360, 512.0);
    QCOMPARE(s.ElExcessValue, 64.0);
    QVERIFY(!s.ElInverse);
    QCOMPARE(s.AzCode, std::optional(EncoderCode::Binary));
    QCOMPARE(s.AzPulsesPer360, 32768.0);
    QCOMPARE(s.AzExcessValue, 10.0);
    QVERIFY(!s.AzInverse);

    // Values typed but not applied are lost when the dialog is filled again.
    encoder->Edit1->setText(QStringLiteral("99"));
    form->ELP3601->trigger();
    QCOMPARE(encoder->Edit1->text(), QStringLiteral("  512"));
  }

  void encoderAxisWithoutCode() {
    // Right after start-up "Gray" is checked; apply gives the axis that code.
    form->Station.AzCode = std::nullopt;
    form->AZP3601->trigger();
    QVERIFY(encoder->RadioButton2->isChecked());
    Click(encoder->Button1);
    QCOMPARE(form->Station.AzCode, std::optional(EncoderCode::Gray));

    // Later the radio buttons stay as the last axis left them.
    form->Station.ElCode = EncoderCode::Bcd360;
    form->ELP3601->trigger();
    form->Station.AzCode = std::nullopt;
    form->AZP3601->trigger();
    QVERIFY(encoder->RadioButton4->isChecked());
  }

  // --- configuration table ---

  void tableLayout() {
    QCOMPARE(cfg->windowTitle(), QStringLiteral("Config Table"));
    QCOMPARE(cfg->GroupBox1->title(), QStringLiteral("System"));
    QCOMPARE(cfg->GroupBox2->title(), QStringLiteral("Zentavor"));
    form->show();
    OpenTable();
    QVERIFY(QTest::qWaitForWindowExposed(cfg.get()));
    QCOMPARE(cfg->pos(), QPoint(53, 143));
    QCOMPARE(cfg->frameGeometry().size(), QSize(155, 307));
    QVERIFY(!cfg->isModal());
    QVERIFY(!cfg->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!cfg->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    const QStringList captions = {"AZ-P/360 = ", "EL-P/360 = ", "AZ-ExVal. = ", "EL-ExVal. = ",
                                  "AZ-Offset =", "EL-Offset = ", "QTH-Lon.= ",  "QTH-Lat.=",
                                  "AZ-Park.=",   "EL-Park.=",    "AZ-Prec.=",   "EL-Prec.="};
    for (std::size_t i = 0; i < kCfgRowCount; ++i) {
      QCOMPARE(cfg->CaptionLabels[i]->text(), captions[qsizetype(i)]);
      QLabel* value = cfg->ValueLabels[i];
      QCOMPARE(value->objectName(), QStringLiteral("Label%1").arg(103 + int(i)));
      QCOMPARE(value->parentWidget(), static_cast<QWidget*>(cfg->GroupBox2));
      // One right-aligned column, rows 16 pixels apart, level with their captions.
      QVERIFY(value->alignment().testFlag(Qt::AlignRight));
      QCOMPARE(value->geometry().right(), cfg->ValueLabels[0]->geometry().right());
      QCOMPARE(value->y(), cfg->CaptionLabels[i]->y());
      if (i > 0) QCOMPARE(value->y() - cfg->ValueLabels[i - 1]->y(), 16);
    }
    QCOMPARE(cfg->Label102->objectName(), QStringLiteral("Label102"));
    QCOMPARE(cfg->Label102->parentWidget(), static_cast<QWidget*>(cfg->GroupBox1));
  }

  void tableFormats_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("pulses 360 after two spaces") << int(CfgRow::AzPulsesPer360) << 360.0 << "  360";
    QTest::newRow("EL pulses 1024") << int(CfgRow::ElPulsesPer360) << 1024.0 << " 1024";
    QTest::newRow("excess 0") << int(CfgRow::AzExcessValue) << 0.0 << "    0";
    QTest::newRow("EL excess -120") << int(CfgRow::ElExcessValue) << -120.0 << " -120";
    QTest::newRow("offset 0 after one space") << int(CfgRow::AzOffset) << 0.0 << " 0.00";
    QTest::newRow("EL offset -1.5") << int(CfgRow::ElOffset) << -1.5 << "-1.50";
    QTest::newRow("longitude -11.625") << int(CfgRow::QthLongitude) << -11.625 << "-11.6250";
    QTest::newRow("latitude 46.7292") << int(CfgRow::QthLatitude) << 46.7292 << "46.7292";
    QTest::newRow("park azimuth 180") << int(CfgRow::AzParkPosition) << 180.0 << "180.00";
    QTest::newRow("park elevation 5") << int(CfgRow::ElParkPosition) << 5.0 << " 5.00";
    QTest::newRow("precision 1") << int(CfgRow::AzPrecision) << 1.0 << "1.00";
    QTest::newRow("EL precision 0.25") << int(CfgRow::ElPrecision) << 0.25 << "0.25";
    QTest::newRow("only the first 10 characters")
        << int(CfgRow::AzParkPosition) << 123456789.125 << "123456789.";
  }

  void tableFormats() {
    QFETCH(int, row);
    QFETCH(double, value);
    QFETCH(QString, text);
    const CfgRowSpec& spec = CfgRowFor(static_cast<CfgRow>(row));
    form->Station.*spec.Field = value;
    OpenTable();
    QCOMPARE(cfg->ValueLabel(spec.Row)->text(), text);
    QCOMPARE(cfg->Label102->text(), QStringLiteral("1"));
  }

  void tableOpensFromItsMenuCommandAndGivesTheFocusBack() {
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ElUpButton->setFocus();
    OpenTable();
    QTRY_VERIFY(form->isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->AzLeftButton));
  }

  void tablePortRowFollowsTheChoice() {
    form->LPTxClick(form->LPT2);
    OpenTable();
    QCOMPARE(cfg->Label102->text(), QStringLiteral("2"));
    form->LPTxClick(form->LPT1);
    QCOMPARE(cfg->Label102->text(), QStringLiteral("1"));
    form->LPT2->trigger();
    QCOMPARE(cfg->Label102->text(), QStringLiteral("2"));
    // A closed window is not written to; it shows the mark when opened.
    cfg->close();
    form->LPTxClick(form->LPT1);
    QCOMPARE(cfg->Label102->text(), QStringLiteral("2"));
    OpenTable();
    QCOMPARE(cfg->Label102->text(), QStringLiteral("1"));
  }

  // The snapshot is taken when the Config menu opens and shown when the window
  // becomes visible: encoder changes wait until it is closed and opened again, and
  // "Cfg-Table" on the open window does not refill it.
  void tableShowsItsSnapshotOfTheLastOpening() {
    form->Station.AzPulsesPer360 = 360;
    OpenTable();
    QCOMPARE(cfg->ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral("  360"));

    form->AZP3601->trigger();
    encoder->Edit1->setText(QStringLiteral("8192"));
    Click(encoder->Button1);
    QCOMPARE(form->Station.AzPulsesPer360, 8192.0);
    QCOMPARE(cfg->ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral("  360"));
    OpenTable();  // menu opened, command chosen, window already open
    QCOMPARE(cfg->Snapshot[CfgRow::AzPulsesPer360], 8192.0);
    QCOMPARE(cfg->ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral("  360"));

    cfg->close();
    QVERIFY(!cfg->isVisible());
    OpenTable();
    QCOMPARE(cfg->ValueLabel(CfgRow::AzPulsesPer360)->text(), QStringLiteral(" 8192"));
  }

  void shutDownClosesTheTable() {
    form->show();
    OpenTable();
    form->close();
    QVERIFY(!cfg->isVisible());
  }

  // --- the example settings file of the documentation ---

  // Started in a folder holding the example, the program takes its settings; a
  // save after a change rewrites only the lines of the station's 22 keys, and of
  // those only the changed one.
  void exampleSettingsFileRoundTrip() {
    encoder.reset();
    cfg.reset();
    form.reset();
    const QString example = QStringLiteral(ZABS_SOURCE_DIR "/docs/zentavor.ini");
    const QString path = workDir->file(QStringLiteral("ZentavorABS.ini"));
    QVERIFY2(QFile::copy(example, path), qPrintable(example));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QStringList before = FileLines(path);
    QVERIFY(before.size() > 22);
    Create();

    const StationState& s = form->Station;
    QCOMPARE(s.LptPort, 1);
    QVERIFY(form->LPT1->isChecked());
    QCOMPARE(s.AzPulsesPer360, 32768.0);
    QCOMPARE(s.ElPulsesPer360, 1024.0);
    QCOMPARE(s.AzExcessValue, 120.0);
    QCOMPARE(s.AzCode, std::optional(EncoderCode::GrayExcess));
    QCOMPARE(s.ElCode, std::optional(EncoderCode::Gray));
    QVERIFY(!s.AzInverse);
    QVERIFY(s.ElInverse);
    QCOMPARE(s.AzOffset, -1.5);
    QCOMPARE(s.ElPrecision, 0.5);
    QCOMPARE(s.ElParkPosition, 90.0);
    QCOMPARE(s.QthLatitude, 52.5208);
    QCOMPARE(s.QthLongitude, -13.2917);
    QCOMPARE(s.TrackInterval, std::uint16_t{60});
    QVERIFY(form->N1Min->isChecked());
    QCOMPARE(QString::fromStdString(s.CygnusDec), QStringLiteral("40:44.00"));

    answers.push_back(QStringLiteral("2.25"));
    form->AntAZOffset->trigger();
    form->SaveConfig->trigger();

    const QStringList after = FileLines(path);
    QCOMPARE(after.size(), before.size());
    QStringList changedKeys;
    for (qsizetype i = 0; i < before.size(); ++i) {
      if (after[i] == before[i]) continue;
      const QString key = before[i].section(QLatin1Char('='), 0, 0).trimmed();
      QVERIFY2(kStationKeys.contains(key), qPrintable(QStringLiteral("line %1 changed: ").arg(i + 1) + before[i]));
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
