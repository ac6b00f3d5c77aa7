/*
 * Converts profile passwords to hexadecimal text and back. Encoding sends each byte through
 * ScrambleByte and writes two digits; decoding reads the digit pairs with HexValue and applies
 * UnscrambleByte. The two byte functions must stay exact inverses, and a changed kMask would make
 * texts already stored decode to something else.
 */
#include "config/PasswordCodec.h"

#include "orvane/diagnostics/ErrorReport.h"

namespace orv {

namespace {

constexpr uint8_t kMask = 0x5A;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// XOR with a mask, then rotate left by three bits: every byte maps to a
// different byte, so any password (any code page) survives the round trip.
uint8_t ScrambleByte(uint8_t plain) {
  uint8_t x = static_cast<uint8_t>(plain ^ kMask);
  // The cast drops the bits shifted past the byte. For 0x41 the mask gives 0x1B and the rotation
  // 0xD8, which is stored as "d8".
  return static_cast<uint8_t>((x << 3) | (x >> 5));
}

uint8_t UnscrambleByte(uint8_t stored) {
  uint8_t x = static_cast<uint8_t>((stored >> 3) | (stored << 5));
  return static_cast<uint8_t>(x ^ kMask);
}

std::string EncodeStoredPassword(std::string_view password) {
  static const char kDigits[] = "0123456789abcdef";
  std::string_view source = password.empty() ? std::string_view(kEmptyPasswordMarker) : password;
  std::string out;
  out.reserve(source.size() * 2);
  for (char c : source) {
    uint8_t b = ScrambleByte(static_cast<uint8_t>(c));
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

std::string DecodeStoredPassword(std::string_view stored) {
  std::string out;
  out.reserve(stored.size() / 2);
  // Written as i + 1 because size() - 1 would wrap around for an empty text.
  for (size_t i = 0; i + 1 < stored.size(); i += 2) {
    int hi = HexValue(stored[i]);
    int lo = HexValue(stored[i + 1]);
    if (hi < 0 || lo < 0)
      throw EConvertError("The stored password is not a hexadecimal text (group " + std::to_string(i / 2 + 1) + ")");
    out += static_cast<char>(UnscrambleByte(static_cast<uint8_t>(hi * 16 + lo)));
  }
  if (out == kEmptyPasswordMarker) out.clear();
  return out;
}

}  // namespace orv
