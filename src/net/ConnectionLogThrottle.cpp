// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/ConnectionLogThrottle.h"

#include <algorithm>

#include "common/NumberText.h"

namespace zabs {

ConnectionLogThrottle::ConnectionLogThrottle(int linesPerSecond) : limit_(std::max(linesPerSecond, 1)) {}

ConnectionLogThrottle::Decision ConnectionLogThrottle::Offer(TimePoint now) {
  Decision d;
  // A clock that went back (it should not) starts a new second as well.
  if (open_ && (now >= windowStart_ + kWindow || now < windowStart_)) {
    if (held_ > 0) d.Summary = SummaryText(held_);
    open_ = false;
  }
  if (!open_) {
    open_ = true;
    windowStart_ = now;
    written_ = 0;
    held_ = 0;
  }
  if (written_ < limit_) {
    ++written_;
    d.Write = true;
  } else {
    ++held_;
  }
  return d;
}

std::string ConnectionLogThrottle::Flush(TimePoint now) {
  if (!open_ || held_ == 0 || now < windowStart_ + kWindow) return {};
  std::string summary = SummaryText(held_);
  open_ = false;
  held_ = 0;
  return summary;
}

std::optional<ConnectionLogThrottle::TimePoint> ConnectionLogThrottle::SummaryDue() const {
  if (!open_ || held_ == 0) return std::nullopt;
  return windowStart_ + kWindow;
}

std::string ConnectionLogThrottle::SummaryText(std::int64_t count) {
  return "\xE2\x80\xA6 and " + IntegerText(count) + " more connection" + (count == 1 ? "" : "s") +
         " in the last second";
}

}  // namespace zabs
