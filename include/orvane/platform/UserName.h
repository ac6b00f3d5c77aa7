// Login name and home folder of the user the calling thread runs as.
#pragma once

#include <string>

namespace orv {

// Empty when the system cannot tell it.
std::string CurrentUserName();

// Home folder of that user (HOME, else the password database); empty when unknown.
std::string UserHomeFolder();

}  // namespace orv
