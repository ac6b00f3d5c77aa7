// The progress of a batch run as the framework uses it: the Qt window, or in
// the build without Qt its window-less stand-in with the same calls.
#pragma once

#if ORV_WITH_QT
#include "orvane/ui/Application.h"
#include "orvane/ui/StatusForm.h"
#else
#include "orvane/ui/StatusFormHeadless.h"
#endif
