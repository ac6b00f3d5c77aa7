// Login name of the user the calling thread runs as.
#pragma once

#include <string>

namespace orv {

// Empty when the system cannot tell it.
std::string CurrentUserName();

}  // namespace orv
