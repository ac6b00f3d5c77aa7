// Download from the central share: the share is a mounted folder (a local path
// or a mounted network file system), so a download is a copy.
#pragma once

#include <cstdint>
#include <string>

namespace orv::qzd {

// Copies the archive `source` to `dest` as a whole (TAtomicFile) and, beside
// it, its detached signature: source + ".sig" to dest + ".sig" when the share
// holds one. A signature left at dest + ".sig" by an earlier download is
// removed first, so an archive never pairs with a stale signature. Gives up
// once the copy has taken longer than timeoutSeconds (0: no limit). Returns
// the archive's size; raises std::runtime_error with the reason.
int64_t CopyFromShare(const std::string& source, const std::string& dest, int timeoutSeconds);

// The companion signature file of an archive.
inline std::string SignatureFileOf(const std::string& archive) { return archive + ".sig"; }

}  // namespace orv::qzd
