// Reading a secret (a password) that the operator types.
#pragma once

#include <string>

namespace orv {

// One line of standard input without its line end; empty at end of input.
// When standard input is a terminal, echo is switched off for the read (and
// back on afterwards) and `prompt` goes to standard error, so the secret is
// never shown on the screen.
std::string ReadSecretLine(const std::string& prompt);

}  // namespace orv
