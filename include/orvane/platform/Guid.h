// Globally unique identifiers.
#pragma once

#include <stdexcept>
#include <string>

namespace orv {

class EGuidError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A new random (version 4) identifier as 36 characters without braces,
// upper-case hex digits as the platform writes them:
// "6B29FC40-CA47-4C67-B6B1-52F1F7A0E3D8". Raises EGuidError when no random
// bytes can be had.
std::string NewGuidText();

}  // namespace orv
