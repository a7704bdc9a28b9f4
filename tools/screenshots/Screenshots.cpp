// Renders the README's pictures: the main window and the tracking data window of a
// simulated station following the Moon on 1296 MHz; and, for a look at every window
// after a change, the about box, the configuration table, the encoder dialog and the
// fixed-point window. Runs on any Qt platform, offscreen included, on a manual
// clock, in a temporary folder.
//
//   zentavor-screenshots <output folder>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/Autor.h"
#include "app/CfgTableUnit.h"
#include "app/EncoderUnit.h"
#include "app/FisPointUnit.h"
#include "app/Glyphs.h"
#include "app/MainUnit.h"
#include "app/TrackDataUnit.h"
#include "astro/Ephemeris.h"
#include "port/PortFactory.h"
#include "port/SimulatedRotator.h"

int main(int argc, char** argv) {
  // Dates as day/month/year, which fit the table's date column.
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: zentavor-screenshots <output folder>\n");
    return 2;
  }
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QTemporaryDir work;
  QDir::setCurrent(work.path());

  // 2026-12-15, from noon UTC on: the first moment the Moon stands 25 degrees up.
  double utc = 46371.5;
  zabs::TrackResult moon;
  for (int i = 0; i < 2000; ++i, utc += 5.0 / 1440.0) {
    zabs::MoonEphemeris(1296, utc, 2, -11.625, 46.7292, 0, moon);
    if (moon.Elevation > 25) break;
  }
  zabs::ManualClock clock(utc, 0.0);
  zabs::PortInterfaceSettings simulator;
  simulator.Driver = "simulator";
  zabs::PortBackend backend = zabs::CreatePortBackend(simulator, 1, clock);
  zabs::MainFormSetup setup = zabs::SetupForBackend(backend, clock);
  setup.IdlePollEnabled = false;
  setup.CaptionNote.clear();
  zabs::TMainForm form(setup);
  backend.Simulator->FollowStation(&form.Station);
  form.TimerT->stop();
  form.UtcTimer->stop();
  zabs::TTrackDataForm data(form, &form);
  form.TrackDataForm = &data;
  backend.Simulator->SetTruePosition(150, 10);

  auto tick = [&] {
    form.TimerTTimer();
    form.TimerT->stop();
    clock.Advance(200000);
  };
  form.show();
  form.FormActivate();
  form.On1296->trigger();
  data.Timer1->stop();
  form.UtcTimerTimer();
  form.StartTrackingClick();
  // Twelve minutes of following the Moon, one row every two minutes.
  for (int row = 0; row < 6; ++row) {
    for (int i = 0; i < 600; ++i) tick();
    data.Timer1Timer();
  }
  tick();
  form.UtcTimerTimer();
  app.processEvents();

  zabs::TAboutBox about(&form);
  zabs::TCfgForm cfg([&form] { return std::pair{form.LPT1->isChecked(), form.LPT2->isChecked()}; },
                     &form);
  form.CfgForm = &cfg;
  zabs::TEncoderForm encoder(form.Station, &form);
  form.EncoderForm = &encoder;
  zabs::TFixPointForm fix(form, &form);
  emit form.ConfigMenu->aboutToShow();
  form.CfgTableClick();
  form.AZP3601Click();
  fix.ShowAtDesignedPlace();
  about.show();
  app.processEvents();

  const bool ok = form.grab().save(out + QStringLiteral("/main-window.png")) &&
                  data.grab().save(out + QStringLiteral("/tracking-data.png")) &&
                  about.grab().save(out + QStringLiteral("/about-box.png")) &&
                  cfg.grab().save(out + QStringLiteral("/config-table.png")) &&
                  encoder.grab().save(out + QStringLiteral("/encoder-dialog.png")) &&
                  fix.grab().save(out + QStringLiteral("/fixed-point.png"));
  form.CfgForm = nullptr;
  form.EncoderForm = nullptr;
  backend.Simulator->FollowStation(nullptr);
  if (!ok) {
    std::fprintf(stderr, "could not write the pictures to %s\n", qPrintable(out));
    return 1;
  }
  return 0;
}
