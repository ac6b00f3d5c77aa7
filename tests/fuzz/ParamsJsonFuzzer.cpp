// The run-parameter mapping of batchhost: any text as a parameter file and
// as the --options text. Refusals are fine; anything else that escapes (an
// exception of another kind, a crash, a deep recursion) is a fault.
#include <cstdint>
#include <string>

#include "host/ParamsJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    orv::Variant params = orv::host::ParamsFromJsonText(text);
    if (!params.IsArray()) __builtin_trap();
  } catch (const orv::host::EParamsError&) {
  }
  orv::host::ParamFlags flags;
  flags.company = "C";
  flags.options = text;
  try {
    orv::Variant params = orv::host::ParamsFromFlags(flags);
    if (params.HighBound(1) != 5) __builtin_trap();
  } catch (const orv::host::EParamsError&) {
  }
  return 0;
}
