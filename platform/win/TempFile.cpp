// Anonymous temporary files on Windows: a file of the temporary folder that is
// deleted when its handle closes (FILE_FLAG_DELETE_ON_CLOSE), also when the
// process is killed; read and written at offsets through OVERLAPPED.
#include "orvane/platform/TempFile.h"

#include <stdexcept>
#include <string>

#include "platform/win/Windows.h"

namespace orv {

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("temporary file: ") + what + ": error " + std::to_string(GetLastError()));
}

HANDLE Handle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

constexpr DWORD kChunk = 1u << 30;

}  // namespace

AnonymousTempFile::AnonymousTempFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  wchar_t name[MAX_PATH];
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"orv", 0, name) == 0) Fail("cannot name");
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    Fail("cannot create");
  }
  // A handle is an integer below 2^31 on every Windows; the class keeps an int.
  fd_ = static_cast<int>(reinterpret_cast<intptr_t>(file));
}

AnonymousTempFile::~AnonymousTempFile() {
  if (fd_ >= 0) CloseHandle(Handle(fd_));
}

void AnonymousTempFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD done = 0;
    const DWORD want = size > kChunk ? kChunk : static_cast<DWORD>(size);
    if (!WriteFile(Handle(fd_), p, want, &done, &at)) Fail("cannot write");
    p += done;
    offset += done;
    size -= done;
  }
}

void AnonymousTempFile::ReadAt(uint64_t offset, void* data, size_t size) const {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    OVERLAPPED at = At(offset);
    DWORD done = 0;
    const DWORD want = size > kChunk ? kChunk : static_cast<DWORD>(size);
    if (!ReadFile(Handle(fd_), p, want, &done, &at) && GetLastError() != ERROR_HANDLE_EOF) Fail("cannot read");
    if (done == 0) {
      SetLastError(ERROR_HANDLE_EOF);
      Fail("cannot read past its end");
    }
    p += done;
    offset += done;
    size -= done;
  }
}

}  // namespace orv
