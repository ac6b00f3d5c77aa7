// The stored form of profile passwords: each password byte passes through a
// fixed reversible byte transform and is written as two lowercase hex digits;
// the empty password is stored as the encoding of kEmptyPasswordMarker.
// This only keeps passwords from being read at a glance; the profile file's
// access rights are what protect them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline constexpr const char* kEmptyPasswordMarker = "<Orvane:EmptyPassword>";

// The byte transform and its inverse.
uint8_t ScrambleByte(uint8_t plain);
uint8_t UnscrambleByte(uint8_t stored);

// Password -> stored text (twice as long; the marker for the empty password).
std::string EncodeStoredPassword(std::string_view password);
// Stored text -> password. A trailing odd character is ignored; a text that
// decodes to the marker gives the empty password. A group that is not
// hexadecimal raises EConvertError, whose message never quotes the text.
std::string DecodeStoredPassword(std::string_view stored);

}  // namespace orv
