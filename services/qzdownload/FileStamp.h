// The modification stamp of a file on the share, as the FILELIST column MODIFY
// holds it: "YYYYMMDDhhmmss" in UTC, what `date -u -r FILE +%Y%m%d%H%M%S`
// prints on the file server.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::qzd {

// Seconds since 1970-01-01 00:00 UTC; nullopt unless the text (blanks around
// it ignored) is exactly fourteen digits naming a real date and time.
std::optional<int64_t> ParseStamp(std::string_view text);

// Why a local file is (or is not) to be replaced by the share's version.
enum class StampVerdict { Current, Older, Missing, Unreadable };

// Older when the local file's modification time, in whole seconds, lies before
// the stamp; Missing when there is no such file; Unreadable when the stamp is
// not a stamp. Anything but Current means: fetch it, the signed archive on the
// share is the authority.
StampVerdict CompareToStamp(std::string_view stamp, const char* localFile);

}  // namespace orv::qzd
