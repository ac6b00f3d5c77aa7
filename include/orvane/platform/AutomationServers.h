// Automation classes served by our own libraries (registry: InprocServer32
// under the ProgID names a library exporting kAutomationFactory). Internal
// to the platform layer: CreateOleObject uses it.
#pragma once

#include <string>

#include "orvane/platform/Automation.h"

namespace orv {

// The ProgID names such a library (an invalid ProgID raises EOleError).
bool LibraryServerRegistered(const std::string& progId);
// An object of the class from its library; raises EOleError as CreateOleObject.
Variant CreateLibraryServerObject(const std::string& progId);

}  // namespace orv
