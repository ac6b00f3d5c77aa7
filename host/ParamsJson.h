// Run parameters from JSON: strings, numbers, null and nested arrays map to
// the variant array directly; {"range": [lo, hi]} becomes the range-marked
// array (character 4 first), {"list": [...]} the list-marked one (character 5
// first). JSON strings are UTF-8 and become texts of the system code page.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/Variant.h"

namespace orv::host {

// A parameter text or file that cannot be used; the message says why.
class EParamsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Variant ParamsFromJsonText(const std::string& json);
Variant ParamsFromJsonFile(const std::string& path);

}  // namespace orv::host
