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
// Largest archive opened, for the same reason (the plug-in's signature check
// stops at the same size).
inline constexpr unsigned long long kMaxArchiveSize = 1ull << 30;

// Why an entry name is refused: absolute, holding "\", starting with a drive
// letter, or having a ".." segment. Empty when none of these.
std::string UnsafeEntryReason(std::string_view name);

// The file an archive stands for: its file name without the ".zip" ending
// ("KPVX42S.so.zip" -> "KPVX42S.so"); raises when the name has no such ending.
std::string ExpectedNameOfArchive(const std::string& zipPath);

// Every name an entry carries as stored, whatever a tool may take from it: the
// central directory's name field, the local header's, and the Unicode path
// extra fields of both (libzip reports the Unicode path in place of the
// stored name). Read from the open descriptor `fd` of a file of `size`
// bytes; raises std::runtime_error when the directory cannot be walked.
std::vector<std::string> StoredEntryNames(int fd, unsigned long long size, const std::string& zipPath);

// Unpacks into `folder` exactly the files named in `expected` (compared with
// entry names ignoring ASCII letter case, written under the expected
// spelling). Refused whole, with the reason in the raised std::runtime_error,
// when the file is not a readable zip archive or larger than
// kMaxArchiveSize, an entry is unsafe (see UnsafeEntryReason; the name as
// decoded and every stored name, StoredEntryNames), a link or anything but a plain file, not expected,
// present twice, encrypted, packed by an unknown method, larger than
// kMaxEntrySize, or damaged, or when an expected file is missing. The
// archive is opened once; what is checked is what is unpacked. All files are
// replaced or none (CommitAll); a replaced file keeps its mode.
void UnpackArchive(const std::string& zipPath, const std::string& folder, const std::vector<std::string>& expected);

// Names of the archive's entries, in the system code page, in archive order.
std::vector<std::string> ListArchive(const std::string& zipPath);

}  // namespace orv::qzd
