// Our variant as an OLE VARIANT and back (arrays as SAFEARRAYs of VARIANTs,
// texts as BSTRs in UTF-16 from the system code page, our automation objects
// as an IDispatch that calls them). Raise EOleError on what does not convert.
#pragma once

#include "orvane/platform/Variant.h"
#include "platform/win/Windows.h"

namespace orv {

// `to` is empty (VariantInit) on entry; the caller clears it.
void VariantToOle(const Variant& from, VARIANT& to);
Variant OleToVariant(const VARIANT& from);

}  // namespace orv
