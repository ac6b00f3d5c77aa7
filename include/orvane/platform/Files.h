// Reading configuration and data files without ever blocking on them: a FIFO,
// a device or a socket where a file is expected must not hang the run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace orv {

// Reads at most maxBytes of the regular file at path into content. False
// (content empty) when there is no such file, when it is not a regular file
// (FIFO, device, socket, folder) or when it cannot be read. Opening never
// waits for a writer.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content);

// A new empty file in `folder`, open for reading and writing, that has no
// name: whatever happens to the process, it leaves nothing behind. Null when
// none can be made there.
std::FILE* CreateUnnamedFile(const std::string& folder);
// The same as a descriptor, for reading and writing at offsets; -1 (errno
// set) when none can be made there.
int CreateUnnamedDescriptor(const std::string& folder);

// Gives the content of an unnamed file (made by CreateUnnamedFile in the
// folder of `path`) the name `path`, replacing an existing file in one step,
// readable by everyone. The stream stays open and is the caller's to close.
// False when the content could not be written or named.
bool NameUnnamedFile(std::FILE* file, const std::string& path);

// Renames `from` over `to` in one step, replacing an existing file (Windows:
// MoveFileEx, which also replaces a file that others hold open for reading
// with delete sharing, and writes through). False with errno set otherwise.
bool ReplaceFile(const std::string& from, const std::string& to);

}  // namespace orv
