// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SkyViewSection.h"

#include <algorithm>

#include "common/NumberText.h"

namespace zabs {

namespace {

// The height of the strip at the window's top by which it is grabbed and moved.
constexpr int kTitleStrip = 32;
// How much of that strip's width must lie on a screen.
constexpr int kGrabWidth = 64;

void ReadKey(const IniFile& file, const char* key, int lowest, int highest, int& field,
             std::vector<std::string>& problems) {
  const auto text = file.ReadString(kSkyViewSection, key);
  if (!text) return;
  const auto value = ParseIniInteger(*text);
  if (value && *value >= lowest && *value <= highest) {
    field = *value;
    return;
  }
  problems.push_back(std::string("[") + kSkyViewSection + "] " + key + "=\"" + *text +
                     "\": a whole number from " + IntegerText(lowest) + " to " + IntegerText(highest));
}

// Overlap of [a0, a0 + aw) and [b0, b0 + bw), 0 when none.
long long Overlap(long long a0, long long aw, long long b0, long long bw) {
  return std::max(0LL, std::min(a0 + aw, b0 + bw) - std::max(a0, b0));
}

}  // namespace

SkyViewLoad LoadSkyViewGeometry(const IniFile& file) {
  SkyViewLoad load;
  SkyViewGeometry& g = load.Geometry;
  ReadKey(file, "Left", -kSkyViewPlaceLimit - 1, kSkyViewPlaceLimit, g.Left, load.Problems);
  ReadKey(file, "Top", -kSkyViewPlaceLimit - 1, kSkyViewPlaceLimit, g.Top, load.Problems);
  ReadKey(file, "Width", kSkyViewMinWidth, kSkyViewMaxSize, g.Width, load.Problems);
  ReadKey(file, "Height", kSkyViewMinHeight, kSkyViewMaxSize, g.Height, load.Problems);
  return load;
}

SkyViewLoad LoadSkyViewGeometry(const std::string& path) { return LoadSkyViewGeometry(IniFile::Load(path)); }

void SaveSkyViewGeometry(const std::string& path, const SkyViewGeometry& g) {
  IniFile file = IniFile::Load(path);
  file.WriteStrings(kSkyViewSection, {{"Left", IntegerText(g.Left)},
                                      {"Top", IntegerText(g.Top)},
                                      {"Width", IntegerText(g.Width)},
                                      {"Height", IntegerText(g.Height)}});
}

SkyViewGeometry FitOnScreens(const SkyViewGeometry& geometry, const std::vector<ScreenArea>& screens) {
  if (screens.empty()) return geometry;
  SkyViewGeometry g = geometry;
  // The screen that holds most of the title strip.
  const ScreenArea* home = nullptr;
  long long best = 0;
  for (const ScreenArea& s : screens) {
    const long long strip =
        Overlap(g.Left, g.Width, s.Left, s.Width) * Overlap(g.Top, kTitleStrip, s.Top, s.Height);
    if (strip > best) {
      best = strip;
      home = &s;
    }
  }
  const long long grab = static_cast<long long>(std::min(kGrabWidth, g.Width)) * kTitleStrip;
  if (home == nullptr || best < grab) {
    home = &screens.front();
    const SkyViewGeometry defaults;
    g.Left = home->Left + defaults.Left;
    g.Top = home->Top + defaults.Top;
  }
  const ScreenArea& s = *home;
  g.Width = std::max(kSkyViewMinWidth, std::min(g.Width, s.Width));
  g.Height = std::max(kSkyViewMinHeight, std::min(g.Height, s.Height - kTitleStrip));
  // The top-left corner on the screen, and as much of the window as fits.
  g.Left = std::max(s.Left, std::min(g.Left, s.Left + std::max(0, s.Width - g.Width)));
  g.Top = std::max(s.Top, std::min(g.Top, s.Top + std::max(0, s.Height - kTitleStrip - g.Height)));
  return g;
}

}  // namespace zabs
