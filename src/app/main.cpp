// Program start: the safety nets, the application, the port backend, the windows in
// their order, the message loop.

#include <QDir>
#include <QFont>

#include "app/Application.h"
#include "app/Autor.h"
#include "app/FisPointUnit.h"
#include "app/TrackDataUnit.h"
#include "app/CfgTableUnit.h"
#include "app/EncoderUnit.h"
#include "app/MainUnit.h"
#include "settings/StartSettings.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"

int main(int argc, char** argv) {
  // Before anything else: no signal may find its default action in place.
  zabs::InstallSafetyNets();
  zabs::ZentavorApplication app(argc, argv);
  zabs::ZentavorApplication::setApplicationName(QStringLiteral("Zentavor_Abs"));

  zabs::SystemClock clock;
  const zabs::StartSettings start = zabs::ReadStartSettings(QDir::currentPath().toStdString());
  zabs::PortBackend backend = zabs::CreatePortBackend(start.Interface, start.LptPort, clock);
  zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});

  const zabs::MainFormSetup setup = zabs::SetupForBackend(backend, clock);

  int result = 0;
  {
    zabs::TMainForm mainForm(setup);
    if (backend.Simulator) backend.Simulator->FollowStation(&mainForm.Station);
    // The other windows, created hidden in the program's start order; they belong to
    // the main window, so closing it ends the program even while one is open.
    zabs::TCfgForm cfgForm(
        [&mainForm] { return std::pair{mainForm.LPT1->isChecked(), mainForm.LPT2->isChecked()}; },
        &mainForm);
    mainForm.CfgForm = &cfgForm;
    zabs::TTrackDataForm trackDataForm(mainForm, &mainForm);
    mainForm.TrackDataForm = &trackDataForm;
    zabs::TFixPointForm fixPointForm(mainForm, &mainForm);
    mainForm.FixPointForm = &fixPointForm;
    zabs::TAboutBox aboutBox(&mainForm);
    mainForm.AboutBox = &aboutBox;
    zabs::TEncoderForm encoderForm(mainForm.Station, &mainForm);
    mainForm.EncoderForm = &encoderForm;
    app.SetMainWindow(&mainForm);
    zabs::SetSafetyTargets({backend.Bus.get(), [&mainForm](int) { mainForm.EndBySignal(); },
                            [&mainForm] { mainForm.SaveOnAbruptExit(); }});
    mainForm.show();
    result = app.exec();
    zabs::SetSafetyTargets({backend.Bus.get(), {}, {}});
    mainForm.EncoderForm = nullptr;
    mainForm.AboutBox = nullptr;
    mainForm.FixPointForm = nullptr;
    mainForm.TrackDataForm = nullptr;
    mainForm.CfgForm = nullptr;
    if (backend.Simulator) backend.Simulator->FollowStation(nullptr);
  }
  zabs::ClearSafetyTargets();
  return result;
}
