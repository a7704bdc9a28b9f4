// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Section "Sky View" of the settings file: where the sky view window was last and
// how large, in whole pixels of the desktop.
//
//   [Sky View]
//   Left=160      the window's outer left edge (its frame), -32768 to 32767
//   Top=40        the window's outer top edge, -32768 to 32767
//   Width=720     the inside width, 480 to 16384
//   Height=600    the inside height, 420 to 16384
//
// A missing key takes its default (the window's default place and size); a value
// that is not a whole number in that range takes it too and is reported as a
// problem naming the key. Before a remembered place is used, FitOnScreens keeps the
// window reachable on the screens there are now.

#include <string>
#include <vector>

#include "settings/IniFile.h"

namespace zabs {

inline constexpr const char* kSkyViewSection = "Sky View";

struct SkyViewGeometry {
  int Left = 160;
  int Top = 40;
  int Width = 720;
  int Height = 600;
  bool operator==(const SkyViewGeometry&) const = default;
};

inline constexpr int kSkyViewPlaceLimit = 32767;  // |Left|, |Top| at most (Top may be -32768)
inline constexpr int kSkyViewMinWidth = 480, kSkyViewMinHeight = 420;
inline constexpr int kSkyViewMaxSize = 16384;

struct SkyViewLoad {
  SkyViewGeometry Geometry;
  std::vector<std::string> Problems;
};

SkyViewLoad LoadSkyViewGeometry(const IniFile& file);
SkyViewLoad LoadSkyViewGeometry(const std::string& path);

// Writes the four keys into the "Sky View" section of the file at `path` in one
// replacement, leaving every other line as it is. Throws IniWriteError when the file
// cannot be written.
void SaveSkyViewGeometry(const std::string& path, const SkyViewGeometry& geometry);

// A rectangle of the desktop, pixels: a screen's area available to windows.
struct ScreenArea {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// The geometry to show the window with on `screens` (the first is the primary one):
//   - a window whose top strip (the title bar's 32 pixels, at least 64 pixels of its
//     width) lies on no screen goes to the default place on the primary screen, so a
//     place remembered on a screen that is gone does not hide it;
//   - the size is cut to the screen it is on, less the title strip (never below the
//     minimum size), and the place moved so that the window lies on that screen as
//     far as its size allows, its top-left corner always on it.
// No screens: the geometry as it is.
SkyViewGeometry FitOnScreens(const SkyViewGeometry& geometry, const std::vector<ScreenArea>& screens);

}  // namespace zabs
