// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the log readable when clients connect and go faster than anyone reads:
// a port scan or a client that reconnects in a loop would otherwise write a line
// per connection, drown the station's status lines and, under systemd, use up the
// journal's rate limit. At most `linesPerSecond` connection lines are written per
// second; the lines held back in that second become one summary line, written
// when the second is over (or with the next line, whichever comes first).
//
// Plain logic on a caller's clock: the server asks before each line and runs a
// timer for the summary; tests give fixed instants.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zabs {

class ConnectionLogThrottle {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr int kDefaultLinesPerSecond = 5;
  static constexpr std::chrono::milliseconds kWindow{1000};

  explicit ConnectionLogThrottle(int linesPerSecond = kDefaultLinesPerSecond);

  struct Decision {
    // The summary of an earlier second that held lines back, to be written first;
    // empty when there is none.
    std::string Summary;
    // Whether the line itself is written; if not, it is counted for a summary.
    bool Write = false;
  };
  // A connection line is about to be written at `now`.
  Decision Offer(TimePoint now);

  // The summary of the second that held lines back, once that second is over at
  // `now`; empty before then and when nothing was held back (each one is given
  // once).
  std::string Flush(TimePoint now);

  // When the summary of lines held back is due; none when nothing is held back.
  std::optional<TimePoint> SummaryDue() const;

  // "… and 7 more connections in the last second".
  static std::string SummaryText(std::int64_t count);

 private:
  int limit_;
  bool open_ = false;  // a second has begun and is not over yet (or not flushed)
  TimePoint windowStart_{};
  int written_ = 0;
  std::int64_t held_ = 0;
};

}  // namespace zabs
