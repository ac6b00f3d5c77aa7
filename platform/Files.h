// Reading configuration and data files without ever blocking on them: a FIFO,
// a device or a socket where a file is expected must not hang the run.
#pragma once

#include <cstddef>
#include <string>

namespace orv {

// Reads at most maxBytes of the regular file at path into content. False
// (content empty) when there is no such file, when it is not a regular file
// (FIFO, device, socket, folder) or when it cannot be read. Opening never
// waits for a writer.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& content);

}  // namespace orv
