// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/RotctlProtocol.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/NumberText.h"
#include "rotor/StationState.h"

namespace zabs {

namespace {

constexpr std::array<const char*, 16> kStatusNames = {
    "BUSY",       "MOVING",       "MOVING_AZ",    "MOVING_LEFT",  "MOVING_RIGHT", "MOVING_EL",
    "MOVING_UP",  "MOVING_DOWN",  "LIMIT_UP",     "LIMIT_DOWN",   "LIMIT_LEFT",   "LIMIT_RIGHT",
    "OVERLAP_UP", "OVERLAP_DOWN", "OVERLAP_LEFT", "OVERLAP_RIGHT"};

// The commands this program carries out. Every other command, Hamlib's own ones
// included (reset, move, levels, functions, parameters, configuration, the
// locator calculator), is answered "RPRT -4": not implemented.
enum class Op { SetPos, GetPos, Stop, Park, GetInfo, GetStatus, DumpState, DumpCaps };

struct Command {
  char Short;        // 0: only by long name
  const char* Name;  // long name, also the extended reply's header
  Op What;
};

constexpr std::array<Command, 8> kCommands = {{
    {'P', "set_pos", Op::SetPos},
    {'p', "get_pos", Op::GetPos},
    {'S', "stop", Op::Stop},
    {'K', "park", Op::Park},
    {'_', "get_info", Op::GetInfo},
    {'s', "get_status", Op::GetStatus},
    {'1', "dump_caps", Op::DumpCaps},
    {0, "dump_state", Op::DumpState},
}};

const Command* FindShort(char c) {
  for (const Command& cmd : kCommands) {
    if (cmd.Short != 0 && cmd.Short == c) return &cmd;
  }
  return nullptr;
}

const Command* FindLong(std::string_view name) {
  for (const Command& cmd : kCommands) {
    if (name == cmd.Name) return &cmd;
  }
  return nullptr;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Printable ASCII punctuation, as C's ispunct in the C locale.
bool IsPunct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

// Trackers set up for an azimuth range of -180..180 (gpredict, for one) send the
// western half as -180..0: the same directions as 180..360, where a rotator whose
// scale starts at 0 has them. A scale that reaches below 0 takes them as they are.
double ReducedAzimuth(double az, double minAz) {
  return az < minAz && az >= -180.0 && az < 0.0 ? az + 360.0 : az;
}

bool IsWireByte(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\r' || c == '\n'; }

std::string RprtLine(int code) { return "RPRT " + IntegerText(code) + "\n"; }

// One reply under construction: in the extended protocol a header naming the
// command, fields with their labels separated by `sep`, and "RPRT n\n" at the end;
// in the default protocol the bare values, each followed by a line feed.
class Reply {
 public:
  Reply(std::string& out, bool extended, char sep) : out_(out), ext_(extended), sep_(sep) {}

  void Header(const char* name, const std::vector<std::string_view>& args) {
    if (!ext_) return;
    out_ += name;
    out_ += ':';
    for (std::string_view a : args) {
      out_ += ' ';
      out_ += a;
    }
    out_ += sep_;
  }
  // A value; `label` is shown only in the extended protocol.
  void Field(const char* label, std::string_view value) {
    if (ext_) {
      out_ += label;
      out_ += ": ";
    }
    out_ += value;
    out_ += sep_;
  }
  // A line that is the same in both protocols apart from the separator.
  void Raw(std::string_view text) {
    out_ += text;
    out_ += sep_;
  }
  // The end of a command: set commands and the extended protocol always end with
  // "RPRT n"; get commands in the default protocol end with their last value.
  void End(int code, bool isGet) {
    if (code != 0 || ext_ || !isGet) out_ += RprtLine(code);
  }
  bool Extended() const { return ext_; }

 private:
  std::string& out_;
  bool ext_;
  char sep_;
};

// One line of text: control characters become blanks, so that a reply field can
// never break the line structure the client reads.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (!IsWireByte(static_cast<unsigned char>(c)) || c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

std::string CapsText(const RotctlLimits& limits, const std::string& info) {
  std::string t;
  t += "Caps dump for model:\t" + IntegerText(kRotctlModel) + "\n";
  t += "Model name:\t\t" + OneLine(info) + "\n";
  t += "Mfg name:\t\tZentavor\n";
  t += "Backend version:\t1.5\n";
  t += "Backend copyright:\t\n";
  t += "Backend status:\t\tStable\n";
  t += "Rot type:\t\tAz-El\n";
  t += "Port type:\t\tNetwork link\n";
  t += "Write delay:\t\t0mS, timeout 0mS, 0 retries\n";
  t += "Post Write delay:\t0mS\n";
  t += "Status flags: " +
       StatusFlagsText(RotStatus::Moving | RotStatus::MovingAz | RotStatus::MovingLeft |
                       RotStatus::MovingRight | RotStatus::MovingEl | RotStatus::MovingUp |
                       RotStatus::MovingDown) +
       "\n";
  t += "Get functions: \nSet functions: \nGet level: \nSet level: \n";
  t += "Get parameters: \nSet parameters: \n";
  t += "Min Azimuth:\t\t" + FormatRotctlNumber(limits.MinAz, 2) + "\n";
  t += "Max Azimuth:\t\t" + FormatRotctlNumber(limits.MaxAz, 2) + "\n";
  t += "Min Elevation:\t\t" + FormatRotctlNumber(limits.MinEl, 2) + "\n";
  t += "Max Elevation:\t\t" + FormatRotctlNumber(limits.MaxEl, 2) + "\n";
  t += "Can set Position:\tY\n";
  t += "Can get Position:\tY\n";
  t += "Can Stop:\t\tY\n";
  t += "Can Park:\t\tY\n";
  t += "Can Reset:\t\tN\n";
  t += "Can Move:\t\tN\n";
  t += "Can get Info:\t\tY\n";
  t += "Can get Status:\t\tY\n";
  t += "\nOverall backend warnings: 0\n";
  return t;
}

}  // namespace

std::string StatusFlagsText(std::uint32_t flags) {
  std::string text;
  for (std::size_t bit = 0; bit < kStatusNames.size(); ++bit) {
    if (flags & (1u << bit)) {
      text += kStatusNames[bit];
      text += ' ';
    }
  }
  return text;
}

std::uint32_t StatusFromDriveWord(std::uint16_t driveWord) {
  std::uint32_t flags = 0;
  if (driveWord & DriveBit::AzRight) flags |= RotStatus::MovingAz | RotStatus::MovingRight;
  if (driveWord & DriveBit::AzLeft) flags |= RotStatus::MovingAz | RotStatus::MovingLeft;
  if (driveWord & DriveBit::ElUp) flags |= RotStatus::MovingEl | RotStatus::MovingUp;
  if (driveWord & DriveBit::ElDown) flags |= RotStatus::MovingEl | RotStatus::MovingDown;
  if (flags != 0) flags |= RotStatus::Moving;
  return flags;
}

bool ParseRotctlNumber(std::string_view text, double& value) {
  std::string s(text);
  if (const std::size_t comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  // The strict reader would skip leading blanks; a token has none. Infinities (an
  // overflowing exponent) are no position.
  if (!s.empty() && s.front() == ' ') return false;
  const std::optional<double> parsed = ParseStrictNumber(s);
  if (!parsed || !std::isfinite(*parsed)) return false;
  value = *parsed;
  return true;
}

std::string FormatRotctlNumber(double value, int decimals) { return FormatFixed(value, decimals); }

RotctlSession::RotctlSession(RotatorControl& rotator, RotctlLimits limits)
    : rotator_(rotator), limits_(limits) {}

SessionEnd RotctlSession::Take(std::string_view bytes) {
  for (const char c : bytes) {
    if (inputEnd_ != SessionEnd::Open || quit_) break;
    if (!IsWireByte(static_cast<unsigned char>(c))) {
      inputEnd_ = SessionEnd::Garbage;
    } else if (c == '\n') {
      lines_.push_back(std::move(pending_));
      pending_.clear();
      ++linesTaken_;
    } else if (pending_.size() >= kMaxLineBytes) {
      inputEnd_ = SessionEnd::LineTooLong;
    } else {
      pending_ += c;
    }
  }
  if (inputEnd_ != SessionEnd::Open) pending_.clear();
  return End();
}

bool RotctlSession::Run(std::string& reply, std::size_t budget) {
  while (!quit_ && !lines_.empty() && reply.size() < budget) {
    if (!RunCommand(lines_.front(), linePos_, reply)) {
      lines_.pop_front();
      linePos_ = 0;
    }
  }
  if (quit_) lines_.clear();
  return HasWork();
}

SessionEnd RotctlSession::End() const { return quit_ ? SessionEnd::Quit : inputEnd_; }

SessionEnd RotctlSession::Feed(std::string_view bytes, std::string& reply) {
  // Line by line, so that a line completed before a bad byte still runs, as the
  // bytes come in.
  for (std::size_t i = 0; i < bytes.size() && End() == SessionEnd::Open;) {
    const std::size_t lf = bytes.find('\n', i);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
    Take(bytes.substr(i, end - i));
    Run(reply, std::numeric_limits<std::size_t>::max());
    i = end;
  }
  Run(reply, std::numeric_limits<std::size_t>::max());
  return End();
}

bool RotctlSession::RunCommand(std::string_view line, std::size_t& pos, std::string& out) {
  const std::size_t n = line.size();
  auto skipBlanks = [&] {
    while (pos < n && IsBlank(line[pos])) ++pos;
  };
  auto nextToken = [&]() -> std::string_view {
    skipBlanks();
    const std::size_t start = pos;
    while (pos < n && !IsBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
  };

  skipBlanks();
  if (pos >= n) return false;
  char c = line[pos++];

  // Extended response protocol: "+" (fields separated by line feeds) and/or a
  // punctuation character as the separator. "\" starts a long name, "_" is a
  // command and "#" a comment, so none of them is a separator.
  bool extended = false;
  char sep = '\n';
  if (c == '+') {
    extended = true;
    if (pos >= n) return false;
    c = line[pos++];
  }
  if (IsPunct(c) && c != '\\' && c != '_' && c != '#') {
    extended = true;
    sep = c;
    if (pos >= n) return false;
    c = line[pos++];
  }
  if (c == '#') return false;  // comment to the end of the line
  if (c == 'q' || c == 'Q') {
    quit_ = true;
    return false;
  }

  const Command* cmd = nullptr;
  if (c == '\\') {
    const std::size_t start = pos;
    while (pos < n && IsNameChar(line[pos])) ++pos;
    cmd = FindLong(line.substr(start, pos - start));
    if (pos < n) ++pos;  // the character that ended the name, as rotctld reads it
  } else {
    cmd = FindShort(c);
  }
  if (cmd == nullptr) {
    // Unknown or not implemented: said so, and the rest of the line (likely the
    // command's arguments) is dropped rather than read as further commands.
    out += RprtLine(-RotErr::NotImpl);
    return false;
  }

  Reply reply(out, extended, sep);
  switch (cmd->What) {
    case Op::SetPos: {
      const std::string_view azText = nextToken();
      const std::string_view elText = nextToken();
      std::vector<std::string_view> args;
      if (!azText.empty()) args.push_back(azText);
      if (!elText.empty()) args.push_back(elText);
      reply.Header(cmd->Name, args);
      double az = 0;
      double el = 0;
      int code = -RotErr::Inval;
      if (ParseRotctlNumber(azText, az) && ParseRotctlNumber(elText, el)) {
        az = ReducedAzimuth(az, limits_.MinAz);
        if (az >= limits_.MinAz && az <= limits_.MaxAz && el >= limits_.MinEl && el <= limits_.MaxEl) {
          code = rotator_.SetPosition(az, el);
        }
      }
      reply.End(code, false);
      if (code != 0) return false;  // the rest of a bad command's line is not trusted
      break;
    }
    case Op::GetPos: {
      reply.Header(cmd->Name, {});
      const RotatorPosition p = rotator_.GetPosition();
      reply.Field("Azimuth", FormatRotctlNumber(p.Az, 2));
      reply.Field("Elevation", FormatRotctlNumber(p.El, 2));
      reply.End(0, true);
      break;
    }
    case Op::Stop:
    case Op::Park: {
      reply.Header(cmd->Name, {});
      const int code = cmd->What == Op::Stop ? rotator_.Stop() : rotator_.Park();
      reply.End(code, false);
      if (code != 0) return false;
      break;
    }
    case Op::GetInfo:
      reply.Header(cmd->Name, {});
      reply.Field("Info", OneLine(rotator_.Info()));
      reply.End(0, true);
      break;
    case Op::GetStatus:
      reply.Header(cmd->Name, {});
      reply.Field("Status flags", StatusFlagsText(rotator_.Status()));
      reply.End(0, true);
      break;
    case Op::DumpState: {
      const bool ext = reply.Extended();
      reply.Header(cmd->Name, {});
      reply.Raw(std::string(ext ? "rotctld Protocol Ver: " : "") + "1");
      reply.Raw(std::string(ext ? "Rotor Model: " : "") + IntegerText(kRotctlModel));
      reply.Raw(std::string(ext ? "Minimum Azimuth: " : "min_az=") + FormatRotctlNumber(limits_.MinAz, 6));
      reply.Raw(std::string(ext ? "Maximum Azimuth: " : "max_az=") + FormatRotctlNumber(limits_.MaxAz, 6));
      reply.Raw(std::string(ext ? "Minimum Elevation: " : "min_el=") + FormatRotctlNumber(limits_.MinEl, 6));
      reply.Raw(std::string(ext ? "Maximum Elevation: " : "max_el=") + FormatRotctlNumber(limits_.MaxEl, 6));
      reply.Raw(std::string(ext ? "South Zero: " : "south_zero=") + "0");
      reply.Raw("rot_type=AzEl");
      reply.Raw("done");
      reply.End(0, true);
      break;
    }
    case Op::DumpCaps:
      // The caps text is lines of its own in both protocols; like rotctld,
      // it always ends with "RPRT 0".
      reply.Header(cmd->Name, {});
      out += CapsText(limits_, rotator_.Info());
      reply.End(0, false);
      break;
  }
  // More commands may follow on the line.
  return true;
}

}  // namespace zabs
