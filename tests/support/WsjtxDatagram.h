// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tiny writer of WSJT-X datagrams for tests, written from the protocol's field
// list: big-endian quint8/32/64, bool as one byte, utf8 as a quint32 count and the
// bytes (0xffffffff for a null text). It also notes where each field ends, so a test
// can cut a datagram at every boundary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zabs::test {

class WsjtxDatagram {
 public:
  // The header: magic, schema, type and id.
  WsjtxDatagram(std::uint32_t type, std::optional<std::string> id = "WSJT-X", std::uint32_t schema = 3,
                std::uint32_t magic = 0xadbccbda) {
    U32(magic).U32(schema).U32(type).Utf8(id);
    header_ = bytes_.size();
  }

  WsjtxDatagram& U8(std::uint8_t v) { return Unsigned(v, 1); }
  WsjtxDatagram& Bool(bool v) { return Unsigned(v ? 1 : 0, 1); }
  WsjtxDatagram& U32(std::uint32_t v) { return Unsigned(v, 4); }
  WsjtxDatagram& U64(std::uint64_t v) { return Unsigned(v, 8); }
  WsjtxDatagram& Utf8(const std::optional<std::string>& text) {
    if (!text) return U32(0xffffffff);
    U32(static_cast<std::uint32_t>(text->size()));
    bytes_.insert(bytes_.end(), text->begin(), text->end());
    ends_.back() = bytes_.size();
    return *this;
  }
  // A count with no bytes behind it (a length field that lies).
  WsjtxDatagram& RawCount(std::uint32_t count) { return U32(count); }
  WsjtxDatagram& Raw(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ends_.push_back(bytes_.size());
    return *this;
  }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::string_view View() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
  // Offsets where the header and then each field written after it end.
  std::size_t HeaderEnd() const { return header_; }
  std::vector<std::size_t> FieldEnds() const {
    std::vector<std::size_t> after;
    for (std::size_t end : ends_) {
      if (end > header_) after.push_back(end);
    }
    return after;
  }

 private:
  WsjtxDatagram& Unsigned(std::uint64_t v, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    ends_.push_back(bytes_.size());
    return *this;
  }

  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;
  std::size_t header_ = 0;
};

}  // namespace zabs::test
