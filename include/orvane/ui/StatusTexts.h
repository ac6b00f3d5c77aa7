// The caption and label of the progress window for a job kind, from the
// form's language package ("TfrmStatus") with the built-in texts as
// defaults. Shared by the window (Qt) and the headless build's terminal-only
// progress, so both show the same words.
#pragma once

#include <functional>

#include "orvane/platform/Variant.h"

namespace orv {

struct TStatusTexts {
  AnsiString Caption;  // in the system code page
  AnsiString Label;    // with "-[title]" appended
};

// A text of the form's package by key, the built-in text as default.
using TStatusTextLookup = std::function<AnsiString(const char* key, const AnsiString& defaultText)>;

// kind "B", "R", "T" (any case) or any other text, which then stands before
// both texts. The BDE edition reads no language package. Without a lookup,
// the client side's package "TfrmStatus".
TStatusTexts StatusTextsFor(const AnsiString& kind, const AnsiString& title, const TStatusTextLookup& lookup = {});

}  // namespace orv
