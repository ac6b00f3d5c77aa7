/*
 * Checks a zip archive as a whole and only then unpacks a given list of files from it, all or
 * none. OpenArchive opens the path once, gives libzip a duplicate of the descriptor and has
 * StoredEntryNames walk the zip directory by itself on the original. ReadEntries puts those raw
 * names, then libzip's view of each entry, through the checks. UnpackArchive matches the entries
 * to the expected names, lets Extract fill one TAtomicFile per file and calls CommitAll last, so a
 * refusal at any earlier step leaves nothing committed. ListArchive follows the same path but
 * stops after ReadEntries.
 */
#include "services/qzdownload/SafeUnzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "orvane/platform/Descriptors.h"
#include "orvane/platform/Text.h"
#include "services/qzdownload/AtomicFile.h"

namespace orv::qzd {

namespace {

// What separates folders in a path the caller gives.
#ifdef _WIN32
constexpr const char* kPathSeparators = "/\\";
#else
constexpr const char* kPathSeparators = "/";
#endif

[[noreturn]] void Refuse(const std::string& text) { throw std::runtime_error(text); }

struct ZipCloser {
  // zip_discard closes the archive without writing changes back, where zip_close would try to save
  // them; this code only reads.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A file descriptor closed when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two copies would close the same descriptor number twice, the second time perhaps one that has
  // since been given to another file.
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void NotAnArchive(const std::string& zipPath, const std::string& why) {
  Refuse("[" + zipPath + "] is not a readable zip archive: " + why);
}

// The archive opened once: its stored names are checked on that descriptor,
// and libzip reads the same open file, so nothing swapped in under the name
// in between is unpacked.
struct TOpenArchive {
  ZipHandle zip;
  std::vector<std::string> storedNames;
};

TOpenArchive OpenArchive(const std::string& zipPath) {
  TDescriptor file(OpenForReading(zipPath));
  if (file.Fd() < 0) NotAnArchive(zipPath, SystemError(errno));
  DescriptorStatus st;
  if (!StatusOfDescriptor(file.Fd(), st)) NotAnArchive(zipPath, SystemError(errno));
  if (!st.regular) NotAnArchive(zipPath, "not a regular file");
  if (st.size > kMaxArchiveSize) Refuse("Archive [" + zipPath + "] refused: larger than any plug-in archive");
  TOpenArchive open;
  // libzip takes over the descriptor it is given, while `file` closes its own on return. Without
  // the duplicate both would close the same one, and StoredEntryNames below still needs `file`
  // open.
  const int forZip = DuplicateDescriptor(file.Fd());
  if (forZip < 0) NotAnArchive(zipPath, SystemError(errno));
  int code = 0;
  zip_t* archive = zip_fdopen(forZip, ZIP_CHECKCONS, &code);  // owns forZip from here on
  // When zip_fdopen fails, forZip still belongs to this function and must be closed here. The
  // error text is copied into `why` before zip_error_fini frees it, and NotAnArchive comes last
  // because it throws.
  if (archive == nullptr) {
    ::close(forZip);
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    NotAnArchive(zipPath, why);
  }
  open.zip = ZipHandle(archive);
  open.storedNames = StoredEntryNames(file.Fd(), st.size, zipPath);
  return open;
}

// One entry as this system reads its name: stored as UTF-8 (flagged, or plain
// ASCII) or in the system code page, the way this system's zip tools write it.
struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // system code page
  zip_uint64_t size = 0;
};

Entry ReadEntry(zip_t* archive, zip_uint64_t index, const std::string& zipPath) {
  const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
  const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
  if (raw == nullptr || strict == nullptr)
    Refuse("Entry " + std::to_string(index + 1) + " of [" + zipPath + "] has no readable name");
  // The strict reading converts a name without the UTF-8 flag from code page 437, so it equals the
  // raw bytes only for a flagged or plain ASCII name. An unflagged byte 0x82 becomes the two bytes
  // of "é", the two differ, and the name is taken as system code page.
  const bool utf8 = std::string_view(raw) == strict;
  Entry entry;
  entry.index = index;
  std::string utf8Name;
  try {
    utf8Name = utf8 ? std::string(raw) : AnsiToUtf8(raw);
    entry.name = utf8 ? Utf8ToAnsi(raw) : std::string(raw);
  } catch (const std::exception&) {
    Refuse("Entry " + std::to_string(index + 1) + " of [" + zipPath + "] has a name in no known encoding");
  }
  // The name another tool would take (the Unicode path field, for one) must be
  // as harmless as ours.
  for (std::string_view form : {std::string_view(utf8Name), std::string_view(strict)}) {
    std::string why = UnsafeEntryReason(form);
    if (!why.empty()) Refuse("Entry [" + entry.name + "] refused: " + why);
  }
  // An empty name was refused just above, so back() has a character to read.
  if (entry.name.back() == '/') Refuse("Entry [" + entry.name + "] refused: it is a folder");
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
    // The Unix file type of the entry (its bits, whatever system reads them).
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000, kRegular = 0100000;
    // Unix tools keep the file mode in the upper 16 bits. Mode 0120777 masks to 0120000, a link;
    // 0100644 masks to 0100000, a plain file. Type 0 means that the mode records no type, and it
    // is let through.
    const zip_uint32_t type = (attributes >> 16) & kTypeMask;
    if (type == kLink) Refuse("Entry [" + entry.name + "] refused: it is a link");
    if (type != 0 && type != kRegular) Refuse("Entry [" + entry.name + "] refused: it is not a plain file");
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // The size must be known: it is held against kMaxEntrySize here and is the exact byte count
  // Extract demands later.
  if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    Refuse("Entry [" + entry.name + "] is damaged: " + zip_strerror(archive));
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    Refuse("Entry [" + entry.name + "] refused: it is encrypted");
  if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
    Refuse("Entry [" + entry.name + "] refused: unknown compression method");
  if (st.size > kMaxEntrySize) Refuse("Entry [" + entry.name + "] refused: larger than any plug-in file");
  entry.size = st.size;
  return entry;
}

std::vector<Entry> ReadEntries(const TOpenArchive& open, const std::string& zipPath) {
  zip_t* archive = open.zip.get();
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) NotAnArchive(zipPath, zip_strerror(archive));
  // Raw names come first, since libzip may report a Unicode path in place of the name that is
  // stored.
  for (const std::string& stored : open.storedNames) {
    std::string why = UnsafeEntryReason(stored);
    if (!why.empty()) Refuse("Entry [" + stored + "] refused: " + why + " (as stored)");
  }
  std::vector<Entry> entries;
  for (zip_int64_t i = 0; i < count; ++i) entries.push_back(ReadEntry(archive, static_cast<zip_uint64_t>(i), zipPath));
  return entries;
}

// Writes one entry beside its target; the caller commits once all are written.
std::unique_ptr<TAtomicFile> Extract(zip_t* archive, const Entry& entry, const std::string& target) {
  std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(archive, entry.index, 0));
  if (!in) Refuse("Entry [" + entry.name + "] is damaged: " + zip_strerror(archive));
  auto out = std::make_unique<TAtomicFile>(target);
  std::vector<char> buf(1 << 16);
  zip_uint64_t total = 0;
  while (true) {
    zip_int64_t n = zip_fread(in.get(), buf.data(), buf.size());
    if (n < 0) Refuse("Entry [" + entry.name + "] is damaged: " + zip_file_strerror(in.get()));
    if (n == 0) break;
    total += static_cast<zip_uint64_t>(n);
    // Checked before Write, so no more than the recorded size reaches the disk, whatever the data
    // expands to. Reading goes on until n is 0 instead of stopping at entry.size, or surplus data
    // would go unnoticed.
    if (total > entry.size) Refuse("Entry [" + entry.name + "] is damaged: longer than recorded");
    out->Write(buf.data(), static_cast<size_t>(n));
  }
  if (total != entry.size) Refuse("Entry [" + entry.name + "] is damaged: shorter than recorded");
  return out;
}

}  // namespace

namespace {

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Zip numbers are little-endian: the bytes 50 4B 01 02 give 0x02014B50, the directory signature
// tested below. The upper half is widened to uint32_t before the shift, because a shifted uint16_t
// would be promoted to a signed int and could overflow.
uint32_t U32(const unsigned char* p) { return static_cast<uint32_t>(U16(p)) | static_cast<uint32_t>(U16(p + 2)) << 16; }
uint64_t U64(const unsigned char* p) { return static_cast<uint64_t>(U32(p)) | static_cast<uint64_t>(U32(p + 4)) << 32; }

// Reads exactly size bytes at offset; false when the file ends before.
bool ReadAt(int fd, uint64_t offset, void* buf, size_t size) {
  char* p = static_cast<char*>(buf);
  while (size > 0) {
    // Qualified, since the plain name would find this function and call itself. A read may return
    // fewer bytes than asked, so the loop moves on by n; 0 means the end of the file. A size of 0
    // succeeds without reading, which entries without extra fields rely on.
    const long long n = orv::ReadAt(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

constexpr uint16_t kUnicodePathField = 0x7075;
constexpr uint16_t kZip64Field = 0x0001;

// The Unicode path of an extra-field block (version, CRC of the stored
// name, UTF-8 name) into names; the local header offset from a ZIP64 block
// when the record says it lies there.
void ScanExtraFields(const std::string& extra, std::vector<std::string>& names, const unsigned char* record,
                     uint64_t* localOffset) {
  size_t at = 0;
  while (at + 4 <= extra.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(extra.data()) + at;
    const uint16_t id = U16(p), len = U16(p + 2);
    if (at + 4 + len > extra.size()) break;
    // The name starts after the 4-byte block header, the version byte and the 4-byte CRC, hence at
    // + 9. The CRC is not compared, so a path that no longer matches the stored name is collected
    // and checked as well.
    if (id == kUnicodePathField && len >= 5) names.push_back(extra.substr(at + 9, len - 5));
    if (id == kZip64Field && localOffset != nullptr && *localOffset == 0xFFFFFFFFu) {
      // Fields present in order, each only when its 32-bit field is all ones.
      size_t field = 4;
      // Bytes 24 and 20 of the directory record hold the unpacked and packed sizes. If both are
      // all ones, their 64-bit values come first and the offset lies at 4 + 8 + 8 = 20, which
      // needs a block of at least 24 bytes.
      if (U32(record + 24) == 0xFFFFFFFFu) field += 8;
      if (U32(record + 20) == 0xFFFFFFFFu) field += 8;
      if (field + 8 <= 4u + len) *localOffset = U64(p + field);
    }
    at += 4u + len;
  }
}

}  // namespace

std::vector<std::string> StoredEntryNames(int fd, unsigned long long size, const std::string& zipPath) {
  auto broken = [&](const char* what) -> std::runtime_error {
    return std::runtime_error("[" + zipPath + "] is not a readable zip archive: " + what);
  };
  // The end record: its signature, searched backwards over the longest comment.
  const uint64_t tail = size < 22 + 65535 ? size : 22 + 65535;
  std::string end(tail, '\0');
  if (!ReadAt(fd, size - tail, end.data(), end.size())) throw broken("cannot read its end");
  size_t eocd = std::string::npos;
  // The record takes 22 bytes, so the search starts that far from the end; the + 1 is undone by
  // i-- in the condition. With 1000 bytes the first position tried is 978. Fewer than 22 bytes
  // give no round at all and end in "no end record".
  for (size_t i = end.size() >= 22 ? end.size() - 22 + 1 : 0; i-- > 0;)
    if (end.compare(i, 4, "PK\x05\x06", 4) == 0) {
      eocd = i;
      break;
    }
  if (eocd == std::string::npos) throw broken("no end record");
  const auto* e = reinterpret_cast<const unsigned char*>(end.data()) + eocd;
  uint64_t count = U16(e + 10), dirOffset = U32(e + 16);
  if (count == 0xFFFF || dirOffset == 0xFFFFFFFFu) {
    // ZIP64: the locator lies just before the end record.
    unsigned char locator[20], end64[56];
    // Turns the position inside `end` into one in the file. For a file of 100000 bytes without a
    // comment, tail is 65557 and eocd 65535, so the record lies at 34443 + 65535 = 99978.
    const uint64_t at = size - tail + eocd;
    if (at < 20 || !ReadAt(fd, at - 20, locator, sizeof locator) || U32(locator) != 0x07064b50u)
      throw broken("no ZIP64 end record");
    if (!ReadAt(fd, U64(locator + 8), end64, sizeof end64) || U32(end64) != 0x06064b50u)
      throw broken("no ZIP64 end record");
    count = U64(end64 + 32);
    dirOffset = U64(end64 + 48);
  }
  std::vector<std::string> names;
  uint64_t at = dirOffset;
  for (uint64_t i = 0; i < count; ++i) {
    unsigned char record[46];
    if (!ReadAt(fd, at, record, sizeof record) || U32(record) != 0x02014b50u) throw broken("damaged directory");
    const uint16_t nameLen = U16(record + 28), extraLen = U16(record + 30), commentLen = U16(record + 32);
    std::string name(nameLen, '\0'), extra(extraLen, '\0');
    if (!ReadAt(fd, at + 46, name.data(), nameLen) || !ReadAt(fd, at + 46 + nameLen, extra.data(), extraLen))
      throw broken("damaged directory");
    names.push_back(name);
    uint64_t local = U32(record + 42);
    ScanExtraFields(extra, names, record, &local);
    // The local header carries a name (and extra fields) of its own, which a
    // streaming tool takes instead.
    unsigned char header[30];
    if (!ReadAt(fd, local, header, sizeof header) || U32(header) != 0x04034b50u) throw broken("damaged entry header");
    std::string localName(U16(header + 26), '\0'), localExtra(U16(header + 28), '\0');
    if (!ReadAt(fd, local + 30, localName.data(), localName.size()) ||
        !ReadAt(fd, local + 30 + localName.size(), localExtra.data(), localExtra.size()))
      throw broken("damaged entry header");
    names.push_back(localName);
    ScanExtraFields(localExtra, names, header, nullptr);
    // The three variable parts follow the fixed 46 bytes: a 10-byte name with no extra fields and
    // no comment puts the next record 56 bytes on.
    at += 46u + nameLen + extraLen + commentLen;
  }
  return names;
}

std::string UnsafeEntryReason(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.front() == '/') return "absolute path";
  if (name.find('\\') != std::string_view::npos) return "contains a backslash";
  const unsigned char first = static_cast<unsigned char>(name[0]);
  // Setting bit 0x20 turns an ASCII capital into its small letter ('C' 0x43 becomes 'c' 0x63), so
  // one range test covers both. "C:x" is caught too, though no slash follows the colon.
  if (name.size() >= 2 && name[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z'))
    return "starts with a drive letter";
  size_t start = 0;
  // `<=` keeps the last segment in the check: "a/.." yields "a" and then "..". Only a whole
  // segment counts, so "..a" passes.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "has a '..' segment";
    start = end + 1;
  }
  return {};
}

std::string ExpectedNameOfArchive(const std::string& zipPath) {
  size_t cut = zipPath.find_last_of(kPathSeparators);
  std::string name = cut == std::string::npos ? zipPath : zipPath.substr(cut + 1);
  if (name.size() <= 4 || !SameText(name.substr(name.size() - 4), ".zip"))
    Refuse("Archive [" + zipPath + "] is not named after a file (name.zip)");
  return name.substr(0, name.size() - 4);
}

void UnpackArchive(const std::string& zipPath, const std::string& folder, const std::vector<std::string>& expected) {
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    Refuse("Folder [" + folder + "] not found");
  // Expected names become part of the target path as they are, so each must be a bare file name.
  // This also means that an entry inside a folder of the archive can match none of them.
  for (const std::string& name : expected)
    if (name.empty() || name.find_first_of(kPathSeparators) != std::string::npos || name == "." || name == "..")
      Refuse("[" + name + "] is not a file name");
  TOpenArchive archive = OpenArchive(zipPath);
  std::vector<Entry> entries = ReadEntries(archive, zipPath);
  if (entries.empty()) Refuse("Archive [" + zipPath + "] holds no files");
  // One slot per expected name, pointing into `entries`, which must not change from here on. Two
  // expected names that differ only in letter case cannot both be filled, as the first takes the
  // match; the archive is then refused.
  std::vector<const Entry*> chosen(expected.size(), nullptr);
  for (const Entry& entry : entries) {
    size_t which = 0;
    while (which < expected.size() && !SameText(entry.name, expected[which])) ++which;
    if (which == expected.size()) Refuse("Entry [" + entry.name + "] refused: not an expected file");
    if (chosen[which] != nullptr) Refuse("Entry [" + entry.name + "] refused: present more than once");
    chosen[which] = &entry;
  }
  for (size_t i = 0; i < expected.size(); ++i)
    if (chosen[i] == nullptr) Refuse("Archive [" + zipPath + "] lacks [" + expected[i] + "]");
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  std::vector<std::unique_ptr<TAtomicFile>> written;
  // Each file stays uncommitted in `written` while the next is extracted. If one proves damaged,
  // the exception leaves before CommitAll and the old files stay in place.
  for (size_t i = 0; i < expected.size(); ++i)
    written.push_back(Extract(archive.zip.get(), *chosen[i], base + expected[i]));
  CommitAll(written);
}

// The checks of UnpackArchive on single entries apply here too, so one refused entry raises
// instead of being left out. Repeated names are listed as often as they occur.
std::vector<std::string> ListArchive(const std::string& zipPath) {
  TOpenArchive archive = OpenArchive(zipPath);
  std::vector<std::string> names;
  for (const Entry& entry : ReadEntries(archive, zipPath)) names.push_back(entry.name);
  return names;
}

}  // namespace orv::qzd
