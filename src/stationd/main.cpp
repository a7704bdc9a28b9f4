// SPDX-License-Identifier: GPL-3.0-or-later
// zentavor-stationd: the station without a window (see StationdOptions.h). Qt Core
// and Qt Network only: the event loop, the timers, the network control, the signals.

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/NumberText.h"
#include "port/ParallelPort.h"
#include "options/StationdOptions.h"
#include "options/Version.h"
#include "settings/StationPresence.h"
#include "settings/CalibrationSection.h"
#include "station/StationAssembly.h"
#include "station/StationReport.h"
#include "stationd/StationLog.h"
#include "stationqt/NetworkControl.h"
#include "stationqt/QtTimerService.h"
#include "stationqt/SafetyNets.h"
#include "stationqt/WsjtxListener.h"

namespace {

// Every motor line of the port off, the data register read back: 0 when it reads 0.
int LinesOff(zabs::StationPort& port, zabs::StationLog& log) {
  zabs::PortBackend& backend = port.Backend;
  const std::string where =
      "LPT" + zabs::IntegerText(port.Lpt) + " (" + zabs::BackendKindName(backend.Kind) + ")";
  if (backend.Kind == zabs::PortBackendKind::Disconnected) {
    // The port's problem, less its last words about running on without it: this
    // command ends here, its outcome is what it says first.
    std::string reason = backend.Problem;
    const std::size_t runs = reason.rfind(" The program runs with");
    if (runs != std::string::npos) reason.erase(runs);
    log.Write("LPT" + zabs::IntegerText(port.Lpt) +
              " not connected: no lines could be written, nothing was " + "switched off. " + reason);
    return 1;
  }
  zabs::ParallelPort parallel(*backend.Bus);
  parallel.SelectPort(port.Lpt);
  parallel.WriteData(0);
  const std::uint8_t data = backend.Bus->PortIn(parallel.PortBase());
  const std::string failure = backend.Bus->TakeFailure();
  if (!failure.empty()) log.Write(failure);
  log.Write("Motor lines off on " + where + "; data register 0x" + (data < 16 ? "0" : "") +
            zabs::HexText(data));
  return data == 0 && failure.empty() ? 0 : 1;
}

}  // namespace

namespace {

// --calibrate: cross scans or Sun noise runs one after another, or one pointing
// model; each result a line on standard output (a model's also as the settings'
// keys); the station ends after the last one (status 0 when every run gave a
// result), or at the first that did not (status 1, the reason logged).
class CalibrationRuns final : public zabs::StationListener {
 public:
  CalibrationRuns(zabs::StationCore& core, zabs::StationLog& log, zabs::calibration::CalibrationSource source,
                  zabs::calibration::Procedure procedure, int scans)
      : core_(core),
        log_(log),
        source_(source),
        procedure_(procedure),
        runs_(procedure == zabs::calibration::Procedure::PointingModel ? 1 : std::max(scans, 1)),
        modelScans_(procedure == zabs::calibration::Procedure::PointingModel ? scans : 0) {}

  void Next() {
    const std::string why = core_.StartCalibration(procedure_, source_, modelScans_);
    if (why.empty()) return;
    log_.Write("Calibration cannot start: " + why);
    QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
  }

  void CalibrationEnded(bool done, const std::string& line) override {
    if (done) {
      std::fprintf(stdout, "%s\n", line.c_str());
      const zabs::calibration::CalibrationProgress now = core_.CalibrationNow();
      if (procedure_ == zabs::calibration::Procedure::PointingModel && !now.Results.empty()) {
        // The scans measured what the model in force left; the two together.
        const zabs::calibration::PointingError model =
            zabs::calibration::CombineModels(core_.PointingModel(), now.Results.back().Model.Model);
        std::string keys = "settings:";
        for (const zabs::IniEntry& e : zabs::PointingModelEntries(model)) keys += " " + e.Key + "=" + e.Value;
        std::fprintf(stdout, "%s\n", keys.c_str());
      }
      std::fflush(stdout);
    }
    if (!done || ++results_ >= runs_) {
      const int status = done ? 0 : 1;
      QTimer::singleShot(0, [status] { QCoreApplication::exit(status); });
      return;
    }
    QTimer::singleShot(0, [this] { Next(); });
  }

 private:
  zabs::StationCore& core_;
  zabs::StationLog& log_;
  zabs::calibration::CalibrationSource source_;
  zabs::calibration::Procedure procedure_;
  int runs_;
  int modelScans_;
  int results_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (zabs::AsksForVersion(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))) {
    std::fputs(zabs::VersionText("zentavor-stationd").c_str(), stdout);
    return 0;
  }
  // Before anything else: no signal may find its default action in place.
  zabs::InstallSafetyNets();
  QCoreApplication app(argc, argv);

  const zabs::StationdParse parsed = zabs::ParseStationdArgs(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.Options) {
    std::fprintf(stderr, "zentavor-stationd: %s\n", parsed.Error.c_str());
    return 2;
  }
  const zabs::StationdOptions& options = *parsed.Options;
  if (options.Help) {
    std::fputs(zabs::StationdHelpText().c_str(), stdout);
    return 0;
  }
  // A file named on the command line that is not there (a typing error, a file not
  // yet installed) would otherwise run the station on every default: another port,
  // another place, other encoders.
  if (options.SettingsNamed) {
    const std::string unusable = zabs::SettingsFileUnusable(options.SettingsPath);
    if (!unusable.empty()) {
      std::fprintf(stderr, "zentavor-stationd: %s\n", unusable.c_str());
      return 2;
    }
  }

  zabs::SystemClock clock;
  zabs::StationLog log(clock);
  zabs::StationPort port = zabs::OpenStationPort(options.SettingsPath, std::nullopt, clock);
  zabs::PortBus* bus = port.Backend.Bus.get();
  zabs::SetSafetyTargets({bus, {}, {}});
  if (options.LinesOff) {
    const int status = LinesOff(port, log);
    zabs::ClearSafetyTargets();  // the bus goes with this scope
    return status;
  }
  log.Write("Started with " + options.SettingsPath + " on LPT" + zabs::IntegerText(port.Lpt) + " (" +
            zabs::BackendKindName(port.Backend.Kind) + ")");
  // The port's problem, then the simulated rotator's unusable [Simulator] values.
  for (const std::string& p : port.Problems) log.Write(p);

  int result = 0;
  {
    zabs::QtTimerService timers({});
    zabs::AssemblyOptions assembly;
    assembly.WritesSettings = false;  // the settings file belongs to its owner
    // The wrap side lives in the state folder (systemd's StateDirectory=).
    std::string stateDir = options.StateDir;
    if (const char* env = std::getenv("STATE_DIRECTORY");
        stateDir.empty() && env != nullptr && *env != '\0') {
      stateDir = std::string(env).substr(0, std::string(env).find(':'));
    }
    if (!stateDir.empty())
      assembly.WrapSidePath = (std::filesystem::path(stateDir) / "ZentavorABS.wrap").string();
    zabs::StationAssembly station(port, options.SettingsPath, clock, timers, std::move(assembly));
    zabs::StationCore& core = station.Core();
    timers.SetDue([&core](zabs::StationTimer timer) { core.OnTimer(timer); });
    zabs::StationReporter reporter(core, log, clock);
    core.AddListener(&log);
    core.AddListener(&reporter);
    if (options.WrapSide) core.PresetWrapSide(*options.WrapSide);
    core.Start();
    reporter.StartUp(port.Lpt, zabs::BackendKindName(port.Backend.Kind));
    if (!zabs::StationIsSet(options.SettingsPath)) {
      log.Write(zabs::StationNotSetWarning(options.SettingsPath, core.State().QthLatitude,
                                           core.State().QthLongitude));
    }

    zabs::NetworkControl network(core);
    QObject::connect(&network, &zabs::NetworkControl::Logged,
                     [&log](const QString& text) { log.Write(text.toStdString()); });
    if (options.Rotctld) network.Start();

    // The WSJT-X link, when [WSJT-X] Listen=1: its DX station, band and mode.
    const zabs::wsjtx::LinkLoad link = zabs::wsjtx::LoadLinkSettings(options.SettingsPath);
    for (const std::string& p : link.Problems) log.Write(p);
    zabs::WsjtxListener wsjtx(core);
    QObject::connect(&wsjtx, &zabs::WsjtxListener::Logged,
                     [&log](const QString& text) { log.Write(text.toStdString()); });
    if (link.Settings.Listen) wsjtx.Start(link.Settings);

    if (options.Track != zabs::TargetKind::None) core.TrackWhenUp(options.Track, options.Band);
    if (options.Park) core.ParkAntenna();
    std::optional<CalibrationRuns> calibrating;
    if (!options.Calibrate.empty()) {
      calibrating.emplace(core, log, *zabs::calibration::SourceFromName(options.Calibrate),
                          *zabs::calibration::ProcedureFromName(options.Procedure), options.Scans);
      core.AddListener(&*calibrating);
      calibrating->Next();
    }

    auto end = [&] {
      wsjtx.Stop();
      network.Stop();
      core.ShutDown();  // never saves: this station does not write the settings
      if (port.Backend.Kind == zabs::PortBackendKind::Disconnected) {
        // Nothing to read back: a disconnected port's "register" says nothing of lines.
        log.Write("Stopped; LPT" + zabs::IntegerText(port.Lpt) + " not connected: no lines could be written");
        return;
      }
      const std::uint8_t data = core.ReadBackDataRegister();
      log.Write(std::string("Stopped; data register 0x") + (data < 16 ? "0" : "") + zabs::HexText(data));
    };
    zabs::SetSafetyTargets({bus,
                            [&](int sig) {
                              log.Write("Signal " + zabs::IntegerText(sig) + ": stopping");
                              end();
                              QCoreApplication::exit(0);
                            },
                            [&core] { core.AbruptShutDown(); },
                            [&core, &log] {
                              log.Write("Resumed after a stop signal; the motor lines were switched off");
                              core.LinesWereSwitchedOff();
                            }});
    result = app.exec();
    zabs::SetSafetyTargets({bus, {}, {}});
    if (!core.IsShutDown()) end();
    if (calibrating) core.RemoveListener(&*calibrating);
    core.RemoveListener(&reporter);
    core.RemoveListener(&log);
  }
  zabs::ClearSafetyTargets();
  return result;
}
