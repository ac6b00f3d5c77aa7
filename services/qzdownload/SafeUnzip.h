// Unpacking a plug-in archive without trusting it: only the expected files
// come out, each under the spelling the caller gave, each replacing its old
// version as a whole (TAtomicFile). An archive with any other entry, or an
// entry whose name could leave the target folder, is refused whole before a
// single byte is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::qzd {

// Largest entry unpacked; plug-in files are far smaller, a larger one is a
// damaged or hostile archive.
inline constexpr unsigned long long kMaxEntrySize = 1ull << 30;

// Why an entry name is refused: absolute, holding "\", starting with a drive
// letter, or having a ".." segment. Empty when none of these.
std::string UnsafeEntryReason(std::string_view name);

// The file an archive stands for: its file name without the ".zip" ending
// ("KPVX42S.so.zip" -> "KPVX42S.so"); raises when the name has no such ending.
std::string ExpectedNameOfArchive(const std::string& zipPath);

// Unpacks into `folder` exactly the files named in `expected` (compared with
// entry names ignoring ASCII letter case, written under the expected
// spelling). Refused whole, with the reason in the raised std::runtime_error,
// when the file is not a readable zip archive, an entry is unsafe (see
// UnsafeEntryReason), a link or anything but a plain file, not expected,
// present twice, encrypted, packed by an unknown method, larger than
// kMaxEntrySize, or damaged, or when an expected file is missing. Nothing is
// replaced unless every file was unpacked and checked.
void UnpackArchive(const std::string& zipPath, const std::string& folder, const std::vector<std::string>& expected);

// Names of the archive's entries, in the system code page, in archive order.
std::vector<std::string> ListArchive(const std::string& zipPath);

}  // namespace orv::qzd
