// SPDX-License-Identifier: GPL-3.0-or-later
// The connection log's rate limit on a fixed clock: lines up to the limit in a
// second, one summary for the rest, given once, when the second is over or with
// the next line.

#include "net/ConnectionLogThrottle.h"

#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zabs;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

// Offers a line at each instant (ms after kStart) and writes down what is logged:
// the line's number where it is written, summaries as they come.
std::vector<std::string> LogLines(ConnectionLogThrottle& t, const std::vector<int>& at) {
  std::vector<std::string> log;
  for (std::size_t i = 0; i < at.size(); ++i) {
    const ConnectionLogThrottle::Decision d = t.Offer(kStart + milliseconds(at[i]));
    if (!d.Summary.empty()) log.push_back(d.Summary);
    if (d.Write) log.push_back("line " + IntegerText(static_cast<std::int64_t>(i + 1)));
  }
  return log;
}

TEST(ConnectionLogThrottle, WritesUpToTheLimitAndSummarisesTheRest) {
  struct Case {
    const char* name;
    std::vector<int> at;  // ms after the start, limit 3 lines a second
    std::vector<std::string> log;
  };
  const auto more = [](int n) { return ConnectionLogThrottle::SummaryText(n); };
  const Case cases[] = {
      {"slow lines all written", {0, 1000, 2000, 3000}, {"line 1", "line 2", "line 3", "line 4"}},
      {"the limit in a second", {0, 10, 20}, {"line 1", "line 2", "line 3"}},
      {"held lines summarised before the next line",
       {0, 1, 2, 3, 4, 1500},
       {"line 1", "line 2", "line 3", more(2), "line 6"}},
      // The second starts with its first line: 999 ms later is within it, 1000 ms
      // later the next one begins.
      {"second counted from its first line",
       {0, 1, 2, 999, 1000},
       {"line 1", "line 2", "line 3", more(1), "line 5"}},
      {"a burst each second",
       {0, 1, 2, 3, 1000, 1001, 1002, 1003, 1004},
       {"line 1", "line 2", "line 3", more(1), "line 5", "line 6", "line 7"}},
  };
  for (const Case& c : cases) {
    ConnectionLogThrottle t(3);
    EXPECT_EQ(LogLines(t, c.at), c.log) << c.name;
  }
}

TEST(ConnectionLogThrottle, SummaryComesOnceWhenTheSecondIsOver) {
  ConnectionLogThrottle t(2);
  EXPECT_FALSE(t.SummaryDue());
  for (int i = 0; i < 1000; ++i) t.Offer(kStart + milliseconds(i % 500));
  ASSERT_TRUE(t.SummaryDue());
  EXPECT_EQ(*t.SummaryDue(), kStart + milliseconds(1000));
  EXPECT_EQ(t.Flush(kStart + milliseconds(999)), "");
  EXPECT_EQ(t.Flush(kStart + milliseconds(1000)), "\xE2\x80\xA6 and 998 more connections in the last second");
  EXPECT_EQ(t.Flush(kStart + milliseconds(1500)), "");
  EXPECT_FALSE(t.SummaryDue());
  // The next line starts a new second, with no summary before it.
  const ConnectionLogThrottle::Decision d = t.Offer(kStart + milliseconds(1200));
  EXPECT_TRUE(d.Write);
  EXPECT_EQ(d.Summary, "");
}

TEST(ConnectionLogThrottle, NothingHeldBackGivesNoSummary) {
  ConnectionLogThrottle t(5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(t.Offer(kStart).Write);
  EXPECT_FALSE(t.SummaryDue());
  EXPECT_EQ(t.Flush(kStart + std::chrono::seconds(5)), "");
  EXPECT_EQ(ConnectionLogThrottle::SummaryText(1), "\xE2\x80\xA6 and 1 more connection in the last second");
}

TEST(ConnectionLogThrottle, AClockThatGoesBackStartsANewSecond) {
  ConnectionLogThrottle t(1);
  EXPECT_TRUE(t.Offer(kStart + milliseconds(500)).Write);
  EXPECT_FALSE(t.Offer(kStart + milliseconds(600)).Write);
  const ConnectionLogThrottle::Decision d = t.Offer(kStart);
  EXPECT_TRUE(d.Write);
  EXPECT_EQ(d.Summary, ConnectionLogThrottle::SummaryText(1));
}

}  // namespace
