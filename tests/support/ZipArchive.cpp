#include "tests/support/ZipArchive.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include "tests/support/PosixCompat.h"

namespace orv::test {

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
#ifdef _WIN32
  // The name is in the system code page; libzip's zip_open takes UTF-8 there.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* file = zip_source_win32a_create(path.c_str(), 0, -1, &error);
  zip_t* archive = file ? zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
  if (archive == nullptr && file != nullptr) zip_source_free(file);
  zip_error_fini(&error);
#else
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
#endif
  if (archive == nullptr) throw std::runtime_error("cannot create " + path);
  for (const ZipEntry& e : entries) {
    const zip_flags_t enc = e.rawName ? ZIP_FL_ENC_CP437 : ZIP_FL_ENC_UTF_8;
    zip_int64_t index = -1;
    if (e.kind == ZipEntry::Kind::Folder) {
      index = zip_dir_add(archive, e.name.c_str(), enc);
    } else {
      zip_source_t* src = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
      if (src != nullptr) index = zip_file_add(archive, e.name.c_str(), src, enc);
      if (index < 0 && src != nullptr) zip_source_free(src);
    }
    if (index < 0) {
      std::string why = zip_strerror(archive);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + e.name + ": " + why);
    }
    if (e.kind == ZipEntry::Kind::Link)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  if (zip_close(archive) != 0) {
    std::string why = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path + ": " + why);
  }
}

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
  std::string path = (std::filesystem::temp_directory_path() / "orvzip-XXXXXX").string();
  // mkstemp replaces the six X characters in place, so path holds the real name from here on.
  int fd = ::mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("cannot make a temporary file");
  ::close(fd);
  ::unlink(path.c_str());  // libzip writes the archive anew
  WriteZip(path, entries);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  ::unlink(path.c_str());
  return std::move(s).str();
}

}  // namespace orv::test
