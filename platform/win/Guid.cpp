// GUIDs on Windows.
#include "orvane/platform/Guid.h"

#include "platform/win/Windows.h"

#include <cstdio>

namespace orv {

std::string NewGuidText() {
  GUID g;
  if (CoCreateGuid(&g) != S_OK) throw EGuidError("No new identifier could be created");
  char text[40];
  std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return std::string(text, 36);
}

}  // namespace orv
