// Run parameters from JSON: strings, numbers, null and nested arrays map to
// the variant array directly; {"range": [lo, hi]} becomes the range-marked
// array (character 4 first), {"list": [...]} the list-marked one (character 5
// first). JSON strings are UTF-8 and become texts of the system code page.
// The text is mapped in one pass without recursion; arrays nest at most
// kMaxParamsDepth levels (the run parameters need four), and a number beyond
// the range of a double is refused with the path of its element.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "orvane/platform/Variant.h"

namespace orv::host {

// A parameter text or file that cannot be used; the message says why.
class EParamsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kMaxParamsDepth = 64;

Variant ParamsFromJsonText(const std::string& json);
Variant ParamsFromJsonFile(const std::string& path);

// The run parameters given one by one on the command line (UTF-8 texts);
// `options` is the JSON text of the run-option array, mapped as above. An
// empty database name stands for the company's own.
struct ParamFlags {
  std::string queue, company, user, options = "[]", database, tag;
};
Variant ParamsFromFlags(const ParamFlags& flags);

}  // namespace orv::host
