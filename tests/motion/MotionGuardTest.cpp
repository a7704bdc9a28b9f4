// SPDX-License-Identifier: GPL-3.0-or-later
// The motion guard on a manual clock: the watchdog and its latch, the encoder fault,
// the reversal delay, the soft limits and the quiet schedule; lines coming on only
// in the tick; and that with every guard off it changes nothing.

#include "motion/MotionGuard.h"

#include "rotor/Frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace zabs {
namespace {

// The six bits fill the low end of the drive word: right 1, left 2, down 4, up 8, azimuth fast 16,
// elevation fast 32. An axis is driven by one of its direction lines; the fast line only adds
// speed, so AF or EF alone moves nothing.
constexpr std::uint16_t R = DriveBit::AzRight, L = DriveBit::AzLeft, U = DriveBit::ElUp, D = DriveBit::ElDown,
                        AF = DriveBit::AzFast, EF = DriveBit::ElFast;
constexpr double kNoon = 46000.5;  // 2025-12-09 12:00:00 UTC
// Seconds in a day, to turn a time step into the fraction of a day that the UTC value counts in.
constexpr double kDay = 86400.0;

// A guard fed by hand: readings, targets and time set by the test.
class GuardTest : public ::testing::Test {
 public:
  GuardTest() {
    // Reading and target agree and lie inside the limits used below, so a case that changes only
    // one of them is held, if at all, because of that one.
    st.AzActual = 180;
    st.ElActual = 30;
    st.AzTarget = 180;
    st.ElTarget = 30;
  }
  // Every guard off but those the test switches on.
  static MotionSettings Off() { return MotionSettings::AllOff(); }
  // Only soft limits: azimuth 10 to 350, elevation 0 to 80.
  void LimitTo10To350And0To80() {
    MotionSettings s = Off();
    s.AzMin = 10;
    s.AzMax = 350;
    s.ElMin = 0;
    s.ElMax = 80;
    guard.Configure(s);
  }

  // Decides at the present time without advancing it. Time passes only through Pass() or by
  // setting the clocks, so two calls in a row happen at the same instant.
  GuardResult Apply(std::uint16_t wanted, DriveSource source = DriveSource::Manual) {
    return guard.Apply(wanted, st, source, micros, utc);
  }
  // Moves both clocks together. Stall and reversal times are measured on the microsecond clock,
  // the quiet schedule reads the second of the minute from UTC. 200 ms adds 200000 to one and 200
  // / 86400000 of a day to the other.
  void Pass(int ms) {
    micros += std::int64_t{ms} * 1000;
    utc += ms / (kDay * 1000);
  }

  StationState st;
  MotionGuard guard{Off()};
  std::int64_t micros = 1'000'000;
  double utc = kNoon;
};

TEST_F(GuardTest, WithEveryGuardOffEveryWordPassesUnchanged) {
  std::mt19937 rng(7);
  // The full 16 bits, so the word also carries bits outside the six lines and both directions of
  // an axis at once. These have to come through unchanged as well.
  std::uniform_int_distribution<int> word(0, 0xFFFF);
  std::uniform_real_distribution<double> angle(-500, 900);
  std::uniform_int_distribution<int> ms(0, 400);
  const DriveSource sources[] = {DriveSource::Manual, DriveSource::Tracking, DriveSource::Park};
  for (int i = 0; i < 20000; ++i) {
    if (i % 7 == 0) {  // readings that stand still now and then
      st.AzActual = angle(rng);
      st.ElActual = angle(rng);
    }
    st.AzTarget = angle(rng);
    st.ElTarget = angle(rng);
    st.AzOffset = angle(rng) / 100;
    Pass(ms(rng));
    const auto wanted = static_cast<std::uint16_t>(word(rng));
    const GuardResult r = Apply(wanted, sources[i % 3]);
    ASSERT_EQ(r.Word, wanted) << i;
    ASSERT_EQ(r.Action, GuardAction::None) << i;
    ASSERT_TRUE(r.Status.empty());
  }
  EXPECT_FALSE(guard.Latched());
}

// Two rules for whatever mix of guards is at work: no line comes on that was not wanted, and an
// axis is held whole or not at all. The seed is fixed, so a failing round number can be
// reproduced.
TEST_F(GuardTest, GuardsOnlyTakeLinesAwayAndHoldAWholeAxis) {
  MotionSettings s;
  s.StallSeconds = 1;
  s.ReversalMs = 300;
  s.AzMin = 150;
  s.AzMax = 210;
  s.ElMin = 10;
  s.ElMax = 60;
  s.MoveSeconds = QuietSchedule::Range(0, 29);
  guard.Configure(s);
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> word(0, 63);
  std::uniform_real_distribution<double> angle(0, 240);
  std::uniform_int_distribution<int> ms(0, 3000);
  const DriveSource sources[] = {DriveSource::Manual, DriveSource::Tracking, DriveSource::Park};
  struct Axis {
    std::uint16_t up, down, fast;
  };
  for (int i = 0; i < 20000; ++i) {
    st.AzActual = angle(rng);
    // A third of 0 to 240 gives elevations from 0 to 80, which fall below, inside and above the
    // limits of 10 to 60.
    st.ElActual = angle(rng) / 3;
    st.AzTarget = angle(rng);
    st.ElTarget = angle(rng) / 3;
    Pass(ms(rng));
    // Without this the first stall would latch the guard for the rest of the run. The output would
    // then stay 0, which meets both rules below without testing them.
    if (i % 50 == 0) guard.Release();
    const auto wanted = static_cast<std::uint16_t>(word(rng));
    const std::uint16_t out = Apply(wanted, sources[i % 3]).Word;
    ASSERT_EQ(out & ~wanted, 0) << i;
    for (const Axis a : {Axis{R, L, AF}, Axis{U, D, EF}}) {
      const std::uint16_t directions = a.up | a.down;
      // If a direction line was taken, the axis has to be dark, fast line included. R | AF may
      // become 0, but not AF, and R | L may not become R.
      if ((out & directions) != (wanted & directions)) {
        ASSERT_EQ(out & (directions | a.fast), 0) << i;
      }
    }
  }
}

// --- watchdog ---

struct StallCase {
  const char* name;
  std::uint16_t wanted;
  std::vector<double> azSteps, elSteps;  // reading change per 200 ms tick, the last repeats
  GuardAction action;                    // None: never latches within 10 s
  // Not compared when the action is None.
  MotionAxis axis;
};

// Ticks run from 0 to 10 s. The four steps of 0.1 degree in "0.4 degree and then stuck" stay under
// the 0.5 that counts as progress, so that case latches at 5.0 s and not 5 s after the last
// movement. At 0.03 a tick the slow elevation has 0.51 degree after 17 ticks, 3.4 s, in time to
// start the count again.
TEST_F(GuardTest, WatchdogLatchesAfterStallSecondsWithoutProgress) {
  MotionSettings s = Off();
  s.StallSeconds = 5;
  s.StallDegrees = 0.5;
  const GuardAction kNone = GuardAction::None, kStalled = GuardAction::Stalled,
                    kWrong = GuardAction::WrongWay;
  const MotionAxis az = MotionAxis::Az, el = MotionAxis::El;
  const StallCase cases[] = {
      {"az right, reading still", R, {0}, {0}, kStalled, az},
      {"az left fast, reading still", L | AF, {0}, {0}, kStalled, az},
      {"el up, reading still", U, {0}, {0}, kStalled, el},
      {"el down, reading still", D, {0}, {0}, kStalled, el},
      {"az right, moving left", R, {-0.2}, {0}, kWrong, az},
      {"el down, moving up", D, {0}, {0.1}, kWrong, el},
      {"az right, moving 0.5 degree a second", R, {0.1}, {0}, kNone, az},
      {"el up, slow but moving", U, {0}, {0.03}, kNone, el},
      {"az right, 0.4 degree and then stuck", R, {0.1, 0.1, 0.1, 0.1, 0}, {0}, kStalled, az},
      {"az moving, el stuck", R | U, {0.3}, {0}, kStalled, el},
      {"coasting the wrong way first, then moving", R, {-0.3, -0.2, 0.3}, {0}, kNone, az},
      {"a fast line alone is not watched", AF | EF, {0}, {0}, kNone, az},
      {"both lines of an axis: standing, not watched", R | L, {0}, {0}, kNone, az},
  };
  for (const StallCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new guard for each case, because the latch and the driven time would otherwise carry over.
    // It also allows the clock to go back to 0, so that the latch time reads directly as seconds
    // driven.
    guard = MotionGuard(s);
    st.AzActual = 180;
    st.ElActual = 30;
    micros = 0;
    double latchedAt = -1;
    GuardResult first;
    for (std::size_t tick = 0; tick <= 50; ++tick) {
      // Tick 0 only switches the line on; the reading can follow from the next tick.
      if (tick > 0) {
        const auto step = [&](const std::vector<double>& steps) {
          // Tick 1 takes the first step, and past the end of the list the last one repeats. The
          // list must not be empty, since size() - 1 would wrap around.
          return steps[std::min(tick - 1, steps.size() - 1)];
        };
        st.AzActual += step(c.azSteps);
        st.ElActual += step(c.elSteps);
        Pass(200);
      }
      const GuardResult r = Apply(c.wanted);
      // JustLatched marks a single tick. That result is kept, as later ones no longer carry the
      // mark.
      if (r.JustLatched) {
        ASSERT_LT(latchedAt, 0) << "reported twice";
        latchedAt = static_cast<double>(micros) / 1e6;
        first = r;
      }
      // Holds from the latching tick itself, not just from the one after it.
      if (latchedAt >= 0) {
        EXPECT_EQ(r.Word, 0);
      }
    }
    if (c.action == kNone) {
      EXPECT_FALSE(guard.Latched());
      continue;
    }
    // Tick 25 is exactly 5,000,000 microseconds: reaching StallSeconds is enough, it need not be
    // exceeded. A motor running the wrong way gets the same 5 s as one standing still.
    EXPECT_DOUBLE_EQ(latchedAt, 5.0);
    EXPECT_EQ(first.Action, c.action);
    EXPECT_EQ(first.Axis, c.axis);
    EXPECT_EQ(guard.LatchReason(), c.action);
    EXPECT_EQ(guard.LatchAxis(), c.axis);
  }
}

TEST(GuardStatusText, TheStatusLineSaysWhichAxisAndWhy) {
  // The target and quiet texts name no axis, and only the quiet text uses the third argument, the
  // second at which motion may start again. The reversal delay has no text, so a short hold leaves
  // the status line alone.
  EXPECT_EQ(GuardStatusText(GuardAction::Stalled, MotionAxis::Az), "Status = AZ motor stalled!");
  EXPECT_EQ(GuardStatusText(GuardAction::Stalled, MotionAxis::El), "Status = EL motor stalled!");
  EXPECT_EQ(GuardStatusText(GuardAction::WrongWay, MotionAxis::Az), "Status = AZ moves the wrong way!");
  EXPECT_EQ(GuardStatusText(GuardAction::WrongWay, MotionAxis::El), "Status = EL moves the wrong way!");
  EXPECT_EQ(GuardStatusText(GuardAction::EncoderFault, MotionAxis::Az), "Status = AZ encoder fault");
  EXPECT_EQ(GuardStatusText(GuardAction::TargetOutsideLimits, MotionAxis::Az),
            "Status = Target outside limits!");
  EXPECT_EQ(GuardStatusText(GuardAction::AtLimit, MotionAxis::El), "Status = EL limit reached!");
  EXPECT_EQ(GuardStatusText(GuardAction::Quiet, MotionAxis::Az, 50), "Status = Quiet until second 50");
  EXPECT_EQ(GuardStatusText(GuardAction::ReversalDelay, MotionAxis::Az), "");
  EXPECT_EQ(GuardStatusText(GuardAction::None, MotionAxis::Az), "");
}

TEST_F(GuardTest, DrivenTimeWithoutProgressAddsUpAcrossReversals) {
  MotionSettings s = Off();
  s.StallSeconds = 5;
  guard.Configure(s);
  // The clock ends one step past the last Apply(), so the guard learns of the final 200 ms only at
  // the next call. After 3000 ms and 1800 ms of R, it is the following Apply(R) that brings the
  // count to 4.8 s.
  auto runFor = [&](std::uint16_t wanted, int ms) {
    for (int t = 0; t < ms; t += 200) {
      Apply(wanted);
      Pass(200);
    }
  };
  runFor(R, 3000);   // 3 s driven
  runFor(0, 10000);  // a pause, e.g. the quiet schedule: neither stalls nor forgives
  runFor(R, 1800);
  EXPECT_FALSE(Apply(R).JustLatched);  // 4.8 s driven
  Pass(200);
  EXPECT_TRUE(Apply(R).JustLatched);  // 5.0 s

  // Two clients (or one alternating) wanting the axis both ways: the time adds up.
  guard.Release();
  runFor(R, 3000);
  runFor(L, 1800);
  EXPECT_FALSE(guard.Latched());
  Pass(200);
  EXPECT_EQ(Apply(L).Action, GuardAction::Stalled);

  // A minute at rest forgives: short corrections of a working axis never add up.
  guard.Release();
  // 20 s of driving in total, four times the limit, but cut into 1 s pieces. The 10 s pause above
  // was too short to clear the count; the 60 s here do clear it.
  for (int minute = 0; minute < 20; ++minute) {
    runFor(R, 1000);
    runFor(0, 60000);
  }
  EXPECT_FALSE(guard.Latched());
}

TEST_F(GuardTest, ProgressCountsTheWayTheLinesDrove) {
  MotionSettings s = Off();
  s.StallSeconds = 5;
  s.StallDegrees = 0.5;
  guard.Configure(s);
  // Right then left every 3 s, the antenna following each way: progress both ways.
  for (int t = 0; t < 60000; t += 200) {
    // Each 3 s leg covers 1.5 degrees and the next one takes it back, so the net movement over 6 s
    // is zero. Progress must therefore be measured along the direction driven, not from one
    // starting reading.
    const std::uint16_t word = (t / 3000) % 2 == 0 ? R : L;
    Apply(word);
    Pass(200);
    st.AzActual += word == R ? 0.1 : -0.1;
  }
  EXPECT_FALSE(guard.Latched());
}

// TakeAway() yields only lines that are both wanted and already on. This holds even with the
// guards off: switching on is left to Apply(), while switching off need not wait for the tick.
TEST_F(GuardTest, LinesComeOnOnlyInTheTickAndGoOffAtOnce) {
  EXPECT_EQ(guard.TakeAway(R | U, micros), 0);  // nothing comes on between ticks
  EXPECT_EQ(Apply(R | U).Word, R | U);          // the tick lets them on
  Pass(50);
  EXPECT_EQ(guard.TakeAway(R | U | AF, micros), R | U);  // a fast line waits too
  EXPECT_EQ(guard.TakeAway(U, micros), U);               // right goes off at once
  EXPECT_EQ(guard.Output(), U);
  // Tells the guard that the lines are off without asking for a word, so Output() agrees and the
  // next tick starts from dark lines.
  guard.LinesWentOff(micros);
  EXPECT_EQ(guard.Output(), 0);
  Pass(150);
  EXPECT_EQ(Apply(U | EF).Word, U | EF);
}

// Right goes off at 100 ms, so left may come on at 600 ms. Counting from the next tick, at 200 ms,
// would still hold it then.
TEST_F(GuardTest, ReversalDelayCountsLinesTakenAwayBetweenTicks) {
  MotionSettings s = Off();
  s.ReversalMs = 500;
  guard.Configure(s);
  Apply(R);
  Pass(100);
  guard.TakeAway(0, micros);  // "S": right off at 100 ms
  Pass(100);
  EXPECT_EQ(Apply(L).Word, 0);  // 100 ms later: held
  Pass(400);
  EXPECT_EQ(Apply(L).Word, L);  // 500 ms after right went off
}

TEST_F(GuardTest, AnAxisWithAnEncoderFaultIsNotDriven) {
  guard.SetEncoderFault(MotionAxis::El, true);
  const GuardResult r = Apply(R | U | EF);
  EXPECT_EQ(r.Word, R);
  EXPECT_EQ(r.Action, GuardAction::EncoderFault);
  EXPECT_EQ(r.Status, "Status = EL encoder fault");
  // An encoder fault is a condition and not a latch: clearing it frees the axis at once, with no
  // Release().
  guard.SetEncoderFault(MotionAxis::El, false);
  EXPECT_EQ(Apply(R | U | EF).Word, R | U | EF);
}

struct LatchCase {
  const char* name;
  DriveSource latchedBy;                // the source whose R latched
  std::function<void(GuardTest&)> act;  // after the latch
  std::uint16_t next;                   // the wanted word afterwards
  DriveSource source;
  bool released;
};

// Neither the wanted word, its source, the target nor a call to TakeAway() clears a latch. Whoever
// lets the operator start a new movement has to call Release().
TEST_F(GuardTest, OnlyReleaseEndsTheLatch) {
  const DriveSource M = DriveSource::Manual, T = DriveSource::Tracking, P = DriveSource::Park;
  auto none = [](GuardTest&) {};
  const LatchCase cases[] = {
      {"an operator's act: Release()", M, [](GuardTest& t) { t.guard.Release(); }, R, T, true},
      {"the word off and on again", M, [](GuardTest& t) { t.Apply(0); }, R, M, false},
      {"another direction wanted", M, none, R | U, M, false},
      {"the held key's auto-repeat", M, none, R, M, false},
      {"shift with the held key", M, none, R | AF, M, false},
      {"the pointing rule wants another line", M, none, R | U, T, false},
      {"a new target", T, [](GuardTest& t) { t.st.AzTarget = 200; }, R, T, false},
      {"parking", T, none, R, P, false},
      {"manual lines right after tracking latched", T, none, R, M, false},
      {"lines taken away between ticks", M, [](GuardTest& t) { t.guard.TakeAway(0, t.micros); }, R, M, false},
  };
  MotionSettings s = Off();
  s.StallSeconds = 1;
  for (const LatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    guard = MotionGuard(s);
    // Six calls, from 0 to 1000 ms: the sixth completes the 1 s that latches.
    for (int t = 0; t <= 1000; t += 200) {
      Apply(R, c.latchedBy);
      Pass(200);
    }
    ASSERT_TRUE(guard.Latched());
    c.act(*this);
    const GuardResult r = Apply(c.next, c.source);
    EXPECT_EQ(guard.Latched(), !c.released);
    // In the released case the line comes on and stays unlatched although the reading has not
    // moved, so Release() also clears the driven time. Otherwise this call would latch again.
    EXPECT_EQ(r.Word, c.released ? c.next : 0);
    // The reason is repeated on each held tick, while JustLatched is not.
    EXPECT_EQ(r.Status, c.released ? "" : "Status = AZ motor stalled!");
    EXPECT_FALSE(r.JustLatched);
  }
}

// --- reversal delay ---

struct Step {
  // Counted from the start of the case, not from the step before.
  int atMs;
  std::uint16_t wanted;
  std::uint16_t out;
};

struct ReversalCase {
  const char* name;
  std::int32_t reversalMs;
  std::vector<Step> steps;
};

// The delay runs from the moment the opposite line went off. In the first case right goes off at
// 200 ms, so left is still held at 600 and comes on at 700; 699 is too early. A held line was
// never on, so wanting right again after a held left is no reversal.
TEST_F(GuardTest, ReversalDelayHoldsTheOppositeLine) {
  const ReversalCase cases[] = {
      {"reversed in one word", 500, {{0, R, R}, {200, L, 0}, {600, L, 0}, {700, L, L}}},
      {"after a pause shorter than the delay",
       500,
       {{0, R, R}, {200, 0, 0}, {400, L, 0}, {699, L, 0}, {700, L, L}}},
      {"after a pause longer than the delay", 500, {{0, R, R}, {200, 0, 0}, {800, L, L}}},
      {"the same direction again is not held", 500, {{0, R, R}, {200, 0, 0}, {300, R, R}}},
      {"the other axis is free meanwhile", 500, {{0, R, R}, {200, L | U, U}, {700, L | U, L | U}}},
      {"the fast line is held with its axis",
       500,
       {{0, L | AF, L | AF}, {100, R | AF, 0}, {600, R | AF, R | AF}}},
      {"elevation", 300, {{0, U, U}, {100, D | EF, 0}, {400, D | EF, D | EF}}},
      {"a held line that is no longer wanted", 500, {{0, R, R}, {100, L, 0}, {200, 0, 0}, {700, R, R}}},
      {"without a delay it reverses at once", 0, {{0, R, R}, {200, L, L}}},
  };
  for (const ReversalCase& c : cases) {
    SCOPED_TRACE(c.name);
    MotionSettings s = Off();
    s.ReversalMs = c.reversalMs;
    guard = MotionGuard(s);
    micros = 0;
    for (const Step& step : c.steps) {
      micros = std::int64_t{step.atMs} * 1000;
      const GuardResult r = Apply(step.wanted);
      EXPECT_EQ(r.Word, step.out) << "at " << step.atMs << " ms";
      EXPECT_EQ(r.Action, r.Word == step.wanted ? GuardAction::None : GuardAction::ReversalDelay);
      // Held silently, although the action names the delay.
      EXPECT_TRUE(r.Status.empty());
    }
  }
}

// --- soft limits ---

struct LimitCase {
  const char* name;
  double az, el;  // readings
  std::uint16_t wanted, out;
  GuardAction action;
  MotionAxis axis;
};

// The limit itself already stops outward travel, while travel back inside is free from any
// reading. No new guard is needed per case, since a limit does not latch.
TEST_F(GuardTest, SoftLimitsByHand) {
  LimitTo10To350And0To80();
  const GuardAction kNone = GuardAction::None, kAt = GuardAction::AtLimit;
  const MotionAxis az = MotionAxis::Az, el = MotionAxis::El;
  const LimitCase cases[] = {
      {"right at the limit", 350, 30, R, 0, kAt, az},
      {"right just before it", 349.9, 30, R, R, kNone, az},
      {"right beyond it", 355, 30, R | AF, 0, kAt, az},
      {"back from beyond it", 355, 30, L | AF, L | AF, kNone, az},
      {"left fast at the lower limit: fast line off too", 10, 30, L | AF, 0, kAt, az},
      {"up at the upper limit, azimuth still free", 100, 80, R | U | EF, R, kAt, el},
      {"down at the lower limit", 100, 0, D, 0, kAt, el},
      {"up from below it", 100, -1, U, U, kNone, el},
      {"a fast line alone drives nothing", 350, 80, AF | EF, AF | EF, kNone, az},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    st.AzActual = c.az;
    st.ElActual = c.el;
    const GuardResult r = Apply(c.wanted);
    EXPECT_EQ(r.Word, c.out);
    EXPECT_EQ(r.Action, c.action);
    if (c.action == kAt) {
      EXPECT_EQ(r.Axis, c.axis);
      EXPECT_EQ(r.Status, c.axis == az ? "Status = AZ limit reached!" : "Status = EL limit reached!");
    }
  }
}

// driven is false when the whole word is held, both axes, even if only one coordinate lies
// outside.
struct TargetCase {
  const char* name;
  double azTarget, elTarget, azOffset, elOffset;
  DriveSource source;
  bool driven;
};

// The reading stays at 180 / 30, inside the limits, so only the target can hold the lines. The
// limits apply after the offset: 345 + 6 = 351 is outside, 355 - 6 = 349 with -1 + 2 = 1 is
// inside. The bounds themselves are allowed, and a target that is not a number counts as outside.
TEST_F(GuardTest, ATargetOutsideTheLimitsIsNotDriven) {
  LimitTo10To350And0To80();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TargetCase cases[] = {
      {"inside", 200, 30, 0, 0, DriveSource::Tracking, true},
      {"on the bounds", 350, 0, 0, 0, DriveSource::Tracking, true},
      {"beyond the azimuth limit", 355, 30, 0, 0, DriveSource::Tracking, false},
      {"below the elevation limit", 200, -1, 0, 0, DriveSource::Tracking, false},
      {"the offset takes it beyond", 345, 30, 6, 0, DriveSource::Tracking, false},
      {"the offset brings it within", 355, -1, -6, 2, DriveSource::Tracking, true},
      {"a park position beyond", 5, 30, 0, 0, DriveSource::Park, false},
      {"manual control has no target", 355, -10, 0, 0, DriveSource::Manual, true},
      {"no number", nan, 30, 0, 0, DriveSource::Tracking, false},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    st.AzTarget = c.azTarget;
    st.ElTarget = c.elTarget;
    st.AzOffset = c.azOffset;
    st.ElOffset = c.elOffset;
    const GuardResult r = Apply(R | U, c.source);
    EXPECT_EQ(r.Word, c.driven ? R | U : 0);
    EXPECT_EQ(r.Status, c.driven ? "" : "Status = Target outside limits!");
    // The guard's verdict has to match Contains() on the target in the antenna's frame. Manual
    // control is left out because it is driven whatever the target says.
    if (c.source != DriveSource::Manual) {
      EXPECT_EQ(guard.Settings().Limits().Contains(TargetInAntennaFrame(st)), c.driven);
    }
  }
}

// --- quiet schedule ---

struct QuietCase {
  const char* name;
  const char* window;
  DriveSource source;
  // Times must ascend and fall on the 0.2 s grid that starts at 45, as the loop below looks only
  // for the next one.
  std::vector<std::pair<double, bool>> expected;  // second after 12:00:00, line on
};

// Both ends of a window belong to it for their full second: 50-59 is still open at 59.8 and closes
// at 60.0, which is second 0 of the next minute. 55-4 wraps, so it stays open through 64.8 and
// closes at 65.0.
TEST_F(GuardTest, QuietScheduleAcrossAMinuteBoundary) {
  const QuietCase cases[] = {
      {"tracking in 50-59",
       "50-59",
       DriveSource::Tracking,
       {{49.8, false}, {50.0, true}, {59.8, true}, {60.0, false}, {61.0, false}, {110.0, true}}},
      {"tracking in 55-4, through the minute's end",
       "55-4",
       DriveSource::Tracking,
       {{54.8, false}, {55.0, true}, {59.8, true}, {60.0, true}, {64.8, true}, {65.0, false}}},
      {"manual control is not held", "50-59", DriveSource::Manual, {{49.8, true}, {60.0, true}}},
      {"parking is not held", "50-59", DriveSource::Park, {{49.8, true}, {60.0, true}}},
  };
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.name);
    MotionSettings s = Off();
    s.MoveSeconds = *QuietSchedule::Parse(c.window);
    guard = MotionGuard(s);
    // Every 200 ms from 12:00:45 to 12:01:55, the pointing step wanting right.
    std::size_t next = 0;
    for (int tick = 0; tick <= 350 && next < c.expected.size(); ++tick) {
      const double second = 45 + tick * 0.2;
      // Worked out afresh from the tick, so rounding does not add up over 350 steps.
      utc = kNoon + second / kDay;
      micros = tick * 200'000;
      const GuardResult r = Apply(R, c.source);
      // The schedule is applied on each tick but compared only at the listed times. The tolerance
      // covers 45 + tick * 0.2 not being exact in binary.
      if (std::fabs(second - c.expected[next].first) > 1e-6) continue;
      EXPECT_EQ(r.Word, c.expected[next].second ? R : 0) << "second " << second;
      if (!c.expected[next].second) {
        EXPECT_EQ(r.Action, GuardAction::Quiet);
        // The first two characters are the second at which the window opens, so a held case needs
        // a window with a two-digit start.
        EXPECT_EQ(r.Status, "Status = Quiet until second " + std::string(c.window).substr(0, 2));
      }
      ++next;
    }
    // A listed time that no tick hits would leave the rest unchecked without an error; this
    // catches it.
    EXPECT_EQ(next, c.expected.size());
  }
}

}  // namespace
}  // namespace zabs
