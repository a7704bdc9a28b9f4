// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Windows.h"

#include <QTimer>
#include <utility>

#include "app/AboutBox.h"
#include "app/CalibrationWindow.h"
#include "app/ConfigTableWindow.h"
#include "app/EmergencyStop.h"
#include "app/EncoderDialog.h"
#include "app/FixedPointWindow.h"
#include "app/MechanicsDialog.h"
#include "app/MotionDialog.h"
#include "app/PortTestWindow.h"
#include "app/SetupWindow.h"
#include "app/SkyViewPresenter.h"
#include "app/TrackingDataWindow.h"
#include "station/StationAssembly.h"

namespace zabs {

std::unique_ptr<MainWindow> CreateWindows(StationCore& core, const MainWindowSetup& setup) {
  auto main = std::make_unique<MainWindow>(core, setup);
  auto* config = new ConfigTableWindow(core, main.get());
  new TrackingDataWindow(core, main.get());
  new FixedPointWindow(core, main.get());
  auto* about = new AboutBox(main.get());
  auto* encoder = new EncoderDialog(core, main.get());
  auto* motion = new MotionDialog(core, main.get());
  auto* portTest = new PortTestWindow(core, main.get());
  auto* setupWindow = new SetupWindow(core, main.get());
  QObject::connect(main.get(), &MainWindow::ConfigTableRequested, config,
                   &ConfigTableWindow::ShowAtDefaultPlace);
  QObject::connect(main.get(), &MainWindow::EncoderRequested, encoder, &EncoderDialog::OpenFor);
  QObject::connect(main.get(), &MainWindow::MotionRequested, motion, &MotionDialog::Open);
  QObject::connect(main.get(), &MainWindow::PortTestRequested, portTest, &PortTestWindow::Open);
  QObject::connect(main.get(), &MainWindow::SetupRequested, setupWindow, &SetupWindow::Open);
  QObject::connect(main.get(), &MainWindow::AboutRequested, about, &AboutBox::ExecAtDefaultPlace);
  // The mechanics: the station takes what the dialog accepts; the wrap side shown
  // follows the antenna while the dialog is open.
  MechanicsDialogCalls calls;
  calls.Apply = [&core](const MechanicsTexts& typed) { return core.ApplyMechanics(typed); };
  calls.ConfirmSide = [&core](double travelAz) { return core.ConfirmWrapSide(travelAz); };
  auto* mechanics = new MechanicsDialog(core.Mech(), core.TravelAz(), core.WrapReading(),
                                        core.WrapCandidates(), std::move(calls), main.get());
  auto refreshSide = [&core, mechanics] {
    mechanics->SetWrapSide(core.TravelAz(), core.WrapReading(), core.WrapCandidates());
  };
  auto* sideTimer = new QTimer(mechanics);
  sideTimer->setInterval(1000);
  QObject::connect(sideTimer, &QTimer::timeout, mechanics, [mechanics, refreshSide] {
    if (mechanics->isVisible()) refreshSide();
  });
  sideTimer->start();
  QObject::connect(main.get(), &MainWindow::MechanicsRequested, mechanics, [&core, mechanics, refreshSide] {
    mechanics->SetMechanics(core.Mech());
    refreshSide();
    mechanics->Open();
  });
  auto* sky = new SkyViewPresenter(core, main.get());
  QObject::connect(main.get(), &MainWindow::SkyViewRequested, sky, &SkyViewPresenter::Open);
  QObject::connect(main.get(), &MainWindow::ClosingDown, sky, &SkyViewPresenter::SaveIfOpen);
  auto* calibration = new CalibrationWindow(core, main.get());
  QObject::connect(main.get(), &MainWindow::CalibrationRequested, calibration, &CalibrationWindow::Open);
  // Esc and Space stop the station in every window of the program.
  ui::InstallEmergencyStop(core, main.get());
  return main;
}

MainWindowSetup SetupForStation(const StationAssembly& station) {
  MainWindowSetup setup;
  if (station.Backend()) {
    setup = SetupForBackend(*station.Backend());
  } else if (station.Simulator()) {
    PortBackend simulated;
    simulated.Kind = PortBackendKind::Simulator;
    setup = SetupForBackend(simulated);
  }
  QStringList problems;
  for (const std::string& p : station.StartProblems()) problems << QString::fromStdString(p);
  setup.PortProblem = problems.join(QLatin1Char('\n'));
  return setup;
}

}  // namespace zabs
