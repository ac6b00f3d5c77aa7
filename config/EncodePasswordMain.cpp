// orvane-encode-password: prints the text a profile stores for a password
// (the value of "XXXXXX" or "TempPassword" in OrvaneS.ini).
//
//   orvane-encode-password PASSWORD     encode the argument
//   orvane-encode-password -            read the password from the first line of standard input
//   orvane-encode-password              same as "-" (keeps the password out of the process list)
// Typed at a terminal, the password is not echoed.
#include <cstdio>
#include <iostream>
#include <string>

#include "config/PasswordCodec.h"
#include "orvane/platform/Console.h"

int main(int argc, char** argv) {
  std::string password;
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr,
                 "usage: orvane-encode-password [PASSWORD | -]\n"
                 "Prints the stored profile text of PASSWORD (or of the first line of standard input).\n");
    return argc > 2 ? 2 : 0;
  }
  if (argc == 2 && std::string(argv[1]) != "-") {
    password = argv[1];
  } else {
    password = orv::ReadSecretLine("Password: ");
  }
  std::cout << orv::EncodeStoredPassword(password) << "\n";
  return 0;
}
