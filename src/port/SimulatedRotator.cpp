// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/SimulatedRotator.h"

#include <cmath>

#include "port/DisconnectedBus.h"

namespace zabs {

namespace {

// Clamps to [lo, hi]; a NaN lands on `lo` so that no later conversion meets it.
double Clamp(double v, double lo, double hi) {
  if (!(v >= lo)) return lo;
  if (!(v <= hi)) return hi;
  return v;
}

// The low `bits` bits of a whole-number count held as a double, as a two's-complement
// register of that width would hold it. fmod is exact, so counts far beyond any
// integer type still give their true low bits; a count that is not finite gives 0.
std::uint16_t LowBits(double count, int bits) {
  if (!std::isfinite(count)) return 0;
  const double modulus = static_cast<double>(1 << bits);
  double r = std::fmod(count, modulus);
  if (r < 0) r += modulus;
  return static_cast<std::uint16_t>(r);
}

// Control register values that put an encoder group on the status lines.
enum class Group { None, AzLow, AzMid, AzHigh, ElLow, ElHigh };

Group SelectedGroup(std::uint8_t control) {
  switch (control) {
    case 2: return Group::AzLow;
    case 1: return Group::AzMid;
    case 0: return Group::AzHigh;
    case 7: return Group::ElLow;
    case 6: return Group::ElHigh;
    default: return Group::None;
  }
}

constexpr int kAzBits = 15;
constexpr int kElBits = 10;

}  // namespace

SimulatedRotator::SimulatedRotator(Clock& clock, int wiredLpt, double azimuth, double elevation)
    : clock_(clock),
      wiredLpt_(wiredLpt == 2 ? 2 : 1),
      az_(Clamp(azimuth, kAzMin, kAzMax)),
      el_(Clamp(elevation, kElMin, kElMax)),
      lastMicros_(clock.SteadyMicros()) {}

void SimulatedRotator::Advance() {
  const std::int64_t now = clock_.SteadyMicros();
  const std::int64_t elapsed = now - lastMicros_;
  lastMicros_ = now;
  if (elapsed <= 0) return;
  const double seconds = static_cast<double>(elapsed) / 1e6;
  const std::uint8_t drive = ports_[wiredLpt_ - 1].data;
  const double azSpeed = (drive & DriveBit::AzFast) ? kAzFast : kAzSlow;
  const double elSpeed = (drive & DriveBit::ElFast) ? kElFast : kElSlow;
  az_ = Move(az_, azCoast_, AzMotorDir(drive), azSpeed, seconds, azLo_, azHi_);
  el_ = Move(el_, elCoast_, ElMotorDir(drive), elSpeed, seconds, kElMin, elHi_);
}

namespace {

// Direction of one axis: +1, -1 or 0 when neither or both lines are on.
int LineDirection(std::uint8_t drive, std::uint16_t up, std::uint16_t down) {
  const bool u = (drive & up) != 0;
  const bool d = (drive & down) != 0;
  return u == d ? 0 : (u ? 1 : -1);
}

}  // namespace

int SimulatedRotator::AzMotorDir(std::uint8_t data) const {
  const int dir = LineDirection(data, DriveBit::AzRight, DriveBit::AzLeft);
  return faults_.AzReversed ? -dir : dir;
}

int SimulatedRotator::ElMotorDir(std::uint8_t data) const {
  const int dir = LineDirection(data, DriveBit::ElUp, DriveBit::ElDown);
  return faults_.ElReversed ? -dir : dir;
}

double SimulatedRotator::Move(double position, Coast& coast, int motorDir, double speed, double seconds,
                              double lo, double hi) {
  if (coast.dir != 0 && motorDir == coast.dir) coast = Coast{};  // the motor drives on that way
  if (coast.dir != 0) {
    const double coastSeconds = coast.left / coast.speed;
    if (seconds < coastSeconds) {
      coast.left -= coast.speed * seconds;
      const double moved = Clamp(position + coast.dir * coast.speed * seconds, lo, hi);
      if (moved == lo || moved == hi) coast = Coast{};  // the end stop ends it
      return moved;
    }
    position = Clamp(position + coast.dir * coast.left, lo, hi);
    seconds -= coastSeconds;
    coast = Coast{};
  }
  return Clamp(position + motorDir * speed * seconds, lo, hi);
}

void SimulatedRotator::StartCoasting(std::uint8_t oldData, std::uint8_t newData) {
  if (!(faults_.CoastDegrees > 0)) return;
  auto start = [this](Coast& coast, int oldDir, int newDir, double speed) {
    if (oldDir == 0 || newDir == oldDir) return;
    coast = Coast{faults_.CoastDegrees, oldDir, speed};
  };
  start(azCoast_, AzMotorDir(oldData), AzMotorDir(newData), (oldData & DriveBit::AzFast) ? kAzFast : kAzSlow);
  start(elCoast_, ElMotorDir(oldData), ElMotorDir(newData), (oldData & DriveBit::ElFast) ? kElFast : kElSlow);
}

double SimulatedRotator::NextNoise() {
  // splitmix64: a small generator whose every seed gives a good sequence.
  noiseState_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = noiseState_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  const double unit = static_cast<double>(z >> 11) * 0x1.0p-53;  // 0 <= unit < 1
  return (2.0 * unit - 1.0) * faults_.EncoderNoiseDegrees;
}

double SimulatedRotator::AzReading() const { return faults_.AzStuckAt ? *faults_.AzStuckAt : az_ + azNoise_; }
double SimulatedRotator::ElReading() const { return faults_.ElStuckAt ? *faults_.ElStuckAt : el_ + elNoise_; }

void SimulatedRotator::SetFaults(const SimulatorFaults& faults) {
  Advance();
  faults_ = faults;
  // Values no settings file can hold are brought into the ranges the encoders and
  // the motion can take (a NaN becomes "no fault").
  if (faults_.AzStuckAt) faults_.AzStuckAt = Clamp(*faults_.AzStuckAt, kAzMin, kAzMax);
  if (faults_.ElStuckAt) faults_.ElStuckAt = Clamp(*faults_.ElStuckAt, kElMin, kElMax);
  faults_.EncoderNoiseDegrees = Clamp(faults_.EncoderNoiseDegrees, 0.0, 90.0);
  faults_.CoastDegrees = Clamp(faults_.CoastDegrees, 0.0, kAzMax);
  noiseState_ = faults_.NoiseSeed;
  azNoise_ = elNoise_ = 0;
  azCoast_ = elCoast_ = Coast{};
}

SimulatedRotator::Port* SimulatedRotator::PortOf(std::uint16_t address, std::uint16_t& offset) {
  for (Port& port : ports_) {
    if (address >= port.base && address <= port.base + 3) {
      offset = static_cast<std::uint16_t>(address - port.base);
      return &port;
    }
  }
  return nullptr;
}

void SimulatedRotator::WriteByte(std::uint16_t address, std::uint8_t value) {
  std::uint16_t offset = 0;
  Port* port = PortOf(address, offset);
  if (port == nullptr) return;
  const bool wired = port == &ports_[wiredLpt_ - 1];
  // The status register (offset 1) is read-only and base + 3 is not modelled.
  if (offset == 0) {
    if (wired) StartCoasting(port->data, value);
    port->data = value;
  }
  if (offset == 2) {
    if (wired && faults_.EncoderNoiseDegrees > 0) {
      const Group before = SelectedGroup(port->control);
      const Group after = SelectedGroup(value);
      if (after == Group::AzLow && before != Group::AzLow) azNoise_ = NextNoise();
      if (after == Group::ElLow && before != Group::ElLow) elNoise_ = NextNoise();
    }
    port->control = value;
  }
}

void SimulatedRotator::PortOut(std::uint16_t address, std::uint8_t value) {
  Advance();
  // One 16-bit output: the byte lands at the address and at the next one.
  WriteByte(address, value);
  WriteByte(static_cast<std::uint16_t>(address + 1), value);
}

std::uint8_t SimulatedRotator::PortIn(std::uint16_t address) {
  Advance();
  std::uint16_t offset = 0;
  const Port* port = PortOf(address, offset);
  if (port == nullptr) return 0xFF;  // nothing answers on the bus
  switch (offset) {
    case 0: return port->data;
    case 1: return Status(*port);
    case 2: return port->control;
    default: return 0xFF;
  }
}

std::uint8_t SimulatedRotator::Status(const Port& port) const {
  if (port.base != ports_[wiredLpt_ - 1].base) return kUnconnectedStatus;
  const Group group = SelectedGroup(port.control);
  if (group == Group::None) return kUnconnectedStatus;
  const bool azimuth = group == Group::AzLow || group == Group::AzMid || group == Group::AzHigh;
  const std::uint16_t word = azimuth ? EncoderWord(AzReading(), AzEncoder(), kAzBits)
                                     : EncoderWord(ElReading(), ElEncoder(), kElBits);
  int shift = 0;
  switch (group) {
    case Group::AzMid:
    case Group::ElHigh: shift = 5; break;
    case Group::AzHigh: shift = 10; break;
    default: shift = 0; break;
  }
  const unsigned lines = (word >> shift) & 0x1F;  // bit 4 = the highest weight
  // A line at 1 turns bit 7 on and bits 6..3 off, relative to the idle 0x7F.
  return static_cast<std::uint8_t>(kUnconnectedStatus ^ (lines << 3));
}

SimulatedRotator::Encoder SimulatedRotator::AzEncoder() const {
  if (station_ == nullptr) return {EncoderCode::Gray, 360.0, 0.0, false};
  return {station_->AzCode, station_->AzPulsesPer360, station_->AzExcessValue, station_->AzInverse};
}

SimulatedRotator::Encoder SimulatedRotator::ElEncoder() const {
  if (station_ == nullptr) return {EncoderCode::Gray, 360.0, 0.0, false};
  return {station_->ElCode, station_->ElPulsesPer360, station_->ElExcessValue, station_->ElInverse};
}

// The word an absolute encoder of `bits` bits gives at `position` degrees.
std::uint16_t SimulatedRotator::EncoderWord(double position, const Encoder& encoder, int bits) {
  const std::uint16_t mask = static_cast<std::uint16_t>((1u << bits) - 1);
  if (encoder.code == EncoderCode::Bcd360) {
    // Three BCD digits of the whole degree plus 40 (40..399); each of the two low
    // digits is sent as digit + 6. The hundreds digit (0..3) sits on bits 8-9.
    // The reading is never inverted. Position is anywhere on the travel scale, give or
    // take the encoder noise of the simulated faults; the encoder turns through 0 like
    // any single-turn encoder (-0.6 degrees reads 359, 370 reads 10).
    const long value = (std::lround(position) % 360 + 360) % 360 + 40;
    const unsigned units = static_cast<unsigned>(value % 10) + 6;
    const unsigned tens = static_cast<unsigned>(value / 10 % 10) + 6;
    const unsigned hundreds = static_cast<unsigned>(value / 100);
    return static_cast<std::uint16_t>((units | tens << 4 | hundreds << 8) & mask);
  }
  // Pulses counted from 0 degrees. A single-turn encoder counts 0 .. pulses - 1 and
  // turns through 0 (-0.3 degrees reads 359.7, the 360 degree end stop 0): noise
  // around 0 must not give the top of the word. A pulses-per-360 of 0 or below gives
  // a count of 0 or below, which is meaningless but harmless.
  double count = std::floor(position * encoder.pulsesPer360 / 360.0);
  if (encoder.pulsesPer360 > 0 && std::isfinite(count)) {
    count = std::fmod(count, encoder.pulsesPer360);
    if (count < 0) count += encoder.pulsesPer360;
    // A fractional pulses value: the last, partial pulse before 0 counts as the top one.
    count = std::floor(count);
  }
  if (encoder.code == EncoderCode::GrayExcess) count += encoder.excessValue;
  std::uint16_t word = LowBits(count, bits);
  // Binary, and an axis without a code, send the count itself.
  if (encoder.code == EncoderCode::Gray || encoder.code == EncoderCode::GrayExcess) {
    word = static_cast<std::uint16_t>(word ^ (word >> 1));
  }
  if (encoder.inverse) word = static_cast<std::uint16_t>(~word & mask);
  return word;
}

void SimulatedRotator::EmergencyStop() noexcept {
  Advance();
  StartCoasting(ports_[wiredLpt_ - 1].data, 0);
  for (Port& port : ports_) port.data = 0;
}

double SimulatedRotator::TrueAzimuth() {
  Advance();
  return az_;
}

double SimulatedRotator::TrueElevation() {
  Advance();
  return el_;
}

void SimulatedRotator::SetTruePosition(double azimuth, double elevation) {
  Advance();
  azCoast_ = elCoast_ = Coast{};
  az_ = Clamp(azimuth, azLo_, azHi_);
  el_ = Clamp(elevation, kElMin, elHi_);
}

void SimulatedRotator::SetMechanics(const SimulatedMechanics& mechanics) {
  Advance();
  mechanics_ = mechanics;
  mechanics_.AzStop = std::isnan(mechanics_.AzStop) ? 0.0 : Clamp(mechanics_.AzStop, -kAzMax, kAzMax);
  mechanics_.AzOverlap = Clamp(mechanics_.AzOverlap, 0.0, kAzMax);
  azLo_ = mechanics_.AzStop;
  azHi_ = mechanics_.AzStop + kAzMax + mechanics_.AzOverlap;
  elHi_ = mechanics_.Flip ? kElFlipMax : kElMax;
  az_ = Clamp(az_, azLo_, azHi_);
  el_ = Clamp(el_, kElMin, elHi_);
}

SimulatedSkyPosition SimulatedRotator::TrueSky() {
  Advance();
  const bool over = el_ > kElMax;
  double azimuth = std::fmod(az_ + (over ? 180.0 : 0.0), 360.0);
  if (azimuth < 0) azimuth += 360.0;
  return {azimuth, over ? kElFlipMax - el_ : el_};
}

std::uint8_t SimulatedRotator::DataRegister(int lpt) const {
  return lpt == 1 || lpt == 2 ? ports_[lpt - 1].data : 0;
}

std::uint8_t SimulatedRotator::ControlRegister(int lpt) const {
  return lpt == 1 || lpt == 2 ? ports_[lpt - 1].control : 0;
}

}  // namespace zabs
