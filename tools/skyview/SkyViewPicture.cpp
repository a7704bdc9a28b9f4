// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the README's picture of the sky view from the real window, for a fixed
// station, DX station and instant:
//   zentavor-skyview-picture <file.png> [width height]

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "app/SkyViewWindow.h"
#include "astro/AstroMath.h"
#include "common/NumberText.h"
#include "astro/LocatorPosition.h"
#include "sky/SkyViewModel.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s <file.png> [width height]\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  QFont font(QStringLiteral("Liberation Sans"));
  QApplication::setFont(font);

  zabs::SkyViewInput in = zabs::SkyInputAt("JO62QM");
  zabs::StationState& s = in.Station;
  s.TargetKind = zabs::TargetKind::Moon;
  s.TrackingActive = true;
  in.TargetShown = true;
  in.Eme.DxLocator = "FN42KK";
  in.Limits = zabs::AntennaLimits{30, 330, -10, 90};

  const double utc = static_cast<double>(zabs::DayNumberFromDate(2026, 12, 25)) + 2.25 / 24.0;
  zabs::SkyViewModel model;
  // The target is the Moon; the antenna still a few degrees short of it.
  const auto now = zabs::BodyEphemeris(zabs::SkyBody::Moon, s, in.Astronomy).Direction(utc);
  s.AzTarget = now->Azimuth;
  s.ElTarget = now->Elevation;
  s.AzActual = now->Azimuth - 7;
  s.ElActual = now->Elevation - 4;

  zabs::ui::SkyViewWindow window;
  window.SetState(model.Update(in, utc));
  if (argc == 4) {
    const auto w = zabs::ParseIniInteger(argv[2]);
    const auto h = zabs::ParseIniInteger(argv[3]);
    if (!w || !h || *w < 100 || *h < 100) {
      std::fprintf(stderr, "width and height: whole numbers of at least 100\n");
      return 2;
    }
    window.setMinimumSize(100, 100);
    window.resize(*w, *h);
  }
  window.show();
  QApplication::processEvents();
  if (!window.grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
