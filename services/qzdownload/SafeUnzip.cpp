#include "services/qzdownload/SafeUnzip.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

#include "platform/Text.h"
#include "services/qzdownload/AtomicFile.h"

namespace orv::qzd {

namespace {

[[noreturn]] void Refuse(const std::string& text) { throw std::runtime_error(text); }

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

ZipHandle OpenArchive(const std::string& zipPath) {
  int code = 0;
#ifdef _WIN32
  // libzip takes UTF-8 file names on Windows.
  zip_t* archive = zip_open(AnsiToUtf8(zipPath).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
#else
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
#endif
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    Refuse("[" + zipPath + "] is not a readable zip archive: " + why);
  }
  return ZipHandle(archive);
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
  if (entry.name.back() == '/') Refuse("Entry [" + entry.name + "] refused: it is a folder");
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
    // The Unix file type of the entry (its bits, whatever system reads them).
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000, kRegular = 0100000;
    const zip_uint32_t type = (attributes >> 16) & kTypeMask;
    if (type == kLink) Refuse("Entry [" + entry.name + "] refused: it is a link");
    if (type != 0 && type != kRegular) Refuse("Entry [" + entry.name + "] refused: it is not a plain file");
  }
  zip_stat_t st;
  zip_stat_init(&st);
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

std::vector<Entry> ReadEntries(zip_t* archive, const std::string& zipPath) {
  zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) Refuse("[" + zipPath + "] is not a readable zip archive: " + zip_strerror(archive));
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
    if (total > entry.size) Refuse("Entry [" + entry.name + "] is damaged: longer than recorded");
    out->Write(buf.data(), static_cast<size_t>(n));
  }
  if (total != entry.size) Refuse("Entry [" + entry.name + "] is damaged: shorter than recorded");
  return out;
}

}  // namespace

std::string UnsafeEntryReason(std::string_view name) {
  if (name.empty()) return "empty name";
  if (name.front() == '/') return "absolute path";
  if (name.find('\\') != std::string_view::npos) return "contains a backslash";
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (name.size() >= 2 && name[1] == ':' && ((first | 0x20) >= 'a' && (first | 0x20) <= 'z'))
    return "starts with a drive letter";
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "has a '..' segment";
    start = end + 1;
  }
  return {};
}

std::string ExpectedNameOfArchive(const std::string& zipPath) {
  size_t cut = zipPath.rfind('/');
  std::string name = cut == std::string::npos ? zipPath : zipPath.substr(cut + 1);
  if (name.size() <= 4 || !SameText(name.substr(name.size() - 4), ".zip"))
    Refuse("Archive [" + zipPath + "] is not named after a file (name.zip)");
  return name.substr(0, name.size() - 4);
}

void UnpackArchive(const std::string& zipPath, const std::string& folder, const std::vector<std::string>& expected) {
  struct stat st {};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    Refuse("Folder [" + folder + "] not found");
  for (const std::string& name : expected)
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
      Refuse("[" + name + "] is not a file name");
  ZipHandle archive = OpenArchive(zipPath);
  std::vector<Entry> entries = ReadEntries(archive.get(), zipPath);
  if (entries.empty()) Refuse("Archive [" + zipPath + "] holds no files");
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
  for (size_t i = 0; i < expected.size(); ++i) written.push_back(Extract(archive.get(), *chosen[i], base + expected[i]));
  for (auto& file : written) file->Commit();
}

std::vector<std::string> ListArchive(const std::string& zipPath) {
  ZipHandle archive = OpenArchive(zipPath);
  std::vector<std::string> names;
  for (const Entry& entry : ReadEntries(archive.get(), zipPath)) names.push_back(entry.name);
  return names;
}

}  // namespace orv::qzd
