// SPDX-License-Identifier: GPL-3.0-or-later
/*
 * Writes MoonSunFixture.inc, the geometric Moon and Sun positions that the precise
 * model's accuracy test compares against. Not part of the build; run by hand with
 * Debian's libnova (package libnova-dev, 0.16):
 *
 *   cc -O2 -o /tmp/make-fixture tests/astro/oracle/MakeMoonSunFixture.c -lnova -lm
 *   /tmp/make-fixture > tests/astro/oracle/MoonSunFixture.inc
 *
 * An argument sets the number of samples (default 240, the committed file); the
 * README's accuracy figures come from the test's comparison run on 20000.
 *
 * The positions come from theories independent of ERFA's:
 * - Moon: ELP 2000-82B (Chapront-Touzé & Chapront), the complete series
 *   (ln_get_lunar_geo_posn with precision 0), geocentric rectangular coordinates in
 *   km referred to the mean ecliptic and equinox of J2000; its velocity by central
 *   differences over ±30 s (error < 1 µm/s).
 * - Sun: VSOP87 (Bretagnon & Francou) heliocentric Earth (ln_get_earth_helio_coords):
 *   L, B in degrees referred to the mean ecliptic and equinox of J2000 (checked
 *   against Meeus's example 25.b, whose L of date is smaller by the 363" of
 *   precession since 1992.8), R in au.
 * Both are evaluated at TT = UTC + (TAI − UTC) + 32.184 s, with TAI − UTC from IERS
 * Bulletin C (37 s since 2017-01-01, assumed to stay so until 2040).
 *
 * The samples: instants drawn evenly from 2000-01-01 to 2040-12-31 on whole
 * seconds, stations at latitudes −60 to +70, any longitude, heights 0 to 3000 m,
 * from a fixed linear congruential sequence so that the file can be made again.
 */
#include <libnova/libnova.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned long long state = 20260315ULL;
static double Next(void) { /* uniform in [0, 1) */
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return (double)(state >> 11) / 9007199254740992.0;
}

/* TAI − UTC, s, for a UTC Julian date from 1999 on. */
static double TaiMinusUtc(double jdUtc) {
  static const struct { double jd; double dat; } steps[] = {
      {2451179.5, 32}, {2453736.5, 33}, {2454832.5, 34},
      {2456109.5, 35}, {2457204.5, 36}, {2457754.5, 37}};
  double dat = 32;
  for (unsigned i = 0; i < sizeof steps / sizeof steps[0]; ++i)
    if (jdUtc >= steps[i].jd) dat = steps[i].dat;
  return dat;
}

int main(int argc, char** argv) {
  const double first = 36526.0;  /* 2000-01-01 as days since 1899-12-30 */
  const double last = 51501.0;   /* 2041-01-01 */
  const int count = argc > 1 ? atoi(argv[1]) : 240;
  printf("// Made by MakeMoonSunFixture.c (libnova 0.16: ELP 2000-82B, VSOP87); do not edit.\n");
  printf("// utc (days since 1899-12-30 UTC), latitude, longitude (WEST positive), height m,\n");
  printf("// Moon X Y Z km and VX VY VZ km/s (mean ecliptic and equinox J2000, TT),\n");
  printf("// Earth heliocentric L B (degrees, mean ecliptic and equinox J2000) R (au).\n");
  /* The instants of Meeus's examples 47.a (Moon, 1992 April 12.0 TD) and 25.b (Sun,
     1992 October 13.0 TD), to check the test's own reduction against his results. */
  {
    struct ln_rect_posn m, before, after;
    ln_get_lunar_geo_posn(2448724.5 - 30.0 / 86400.0, &before, 0);
    ln_get_lunar_geo_posn(2448724.5 + 30.0 / 86400.0, &after, 0);
    ln_get_lunar_geo_posn(2448724.5, &m, 0);
    struct ln_helio_posn e;
    ln_get_earth_helio_coords(2448908.5, &e);
    printf("#define ZABS_MEEUS_47A_MOON {%.17g, %.17g, %.17g, %.17g, %.17g, %.17g}\n", m.X, m.Y, m.Z,
           (after.X - before.X) / 60.0, (after.Y - before.Y) / 60.0, (after.Z - before.Z) / 60.0);
    printf("#define ZABS_MEEUS_25B_EARTH {%.17g, %.17g, %.17g}\n", e.L, e.B, e.R);
  }
  for (int i = 0; i < count; ++i) {
    const double utc = floor((first + (last - first) * Next()) * 86400.0) / 86400.0;
    const double lat = -60.0 + 130.0 * Next();
    const double lon = -180.0 + 360.0 * Next();
    const double height = floor(3000.0 * Next());
    const double jdUtc = 2415018.5 + utc;
    const double jdTt = jdUtc + (TaiMinusUtc(jdUtc) + 32.184) / 86400.0;
    struct ln_rect_posn m, before, after;
    ln_get_lunar_geo_posn(jdTt - 30.0 / 86400.0, &before, 0);
    ln_get_lunar_geo_posn(jdTt + 30.0 / 86400.0, &after, 0);
    ln_get_lunar_geo_posn(jdTt, &m, 0);
    struct ln_helio_posn e;
    ln_get_earth_helio_coords(jdTt, &e);
    printf("{%.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g},\n",
           utc, lat, lon, height, m.X, m.Y, m.Z, (after.X - before.X) / 60.0,
           (after.Y - before.Y) / 60.0, (after.Z - before.Z) / 60.0, e.L, e.B, e.R);
  }
  return 0;
}
