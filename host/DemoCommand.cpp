// `batchhost demo`: a demo installation in a folder, and one run of the
// voucher-draft job on it.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <random>

#include "host/Cli.h"
#include "host/Commands.h"
#include "host/Demo.h"
#include "host/ExitCodes.h"
#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Paths.h"

namespace orv::host {

namespace fs = std::filesystem;

namespace {

// A new folder of the temporary folder named prefix + six random letters;
// empty when none could be made.
fs::path NewTempFolder(const std::string& prefix) {
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    // The modulus 36 stops before the string's closing null, so a name gets letters and digits
    // only.
    for (int i = 0; i < 6; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    const fs::path folder = fs::path(TempFolder()) / name;
    std::error_code ec;
    // create_directory returns false without an error when the name is taken, and the loop then
    // draws another. A real error, such as a temporary folder that cannot be written, ends the
    // search at once.
    if (fs::create_directory(folder, ec)) return folder;
    if (ec) return {};
  }
  return {};
}

}  // namespace

namespace fs = std::filesystem;

namespace {

const char* const kDemoUsage =
    "usage: batchhost demo [--dir DIR] [--receipts N] [--quiet] [--report FILE.json] [--preview]\n"
    "                      [--edition ado|bde] [--no-run]\n"
    "Writes a demo installation into DIR (a new temporary folder when not given; a folder that\n"
    "holds one already is reused as it is) and runs the voucher-draft job on it.\n";

}  // namespace

// Takes the options in order, so the last of a repeated option wins and --help ends the command
// before later words are looked at. Nothing is written to disk until the whole line has been
// accepted; then the folder and library paths are completed and RunDemo gives the exit code.
int DemoCommand(const std::vector<std::string>& args) {
  DemoOptions options;
  try {
    ArgReader reader(args);
    std::string name;
    while (reader.Next(name)) {
      if (name == "--help" || name == "-h") {
        std::cout << kDemoUsage << kExitCodeHelp;
        return kExitPosted;
      } else if (name == "--dir") {
        options.dir = reader.Value("a folder");
      } else if (name == "--receipts") {
        const std::string value = reader.Value("a number");
        // stoi stops at the first character it cannot use, so used is compared with the length:
        // "12x" gives 2 of 3 and is refused. "99999999999" throws, leaves 0 against 11 and is
        // refused too. "-5" is read whole and fails the range test.
        size_t used = 0;
        try {
          options.receipts = std::stoi(value, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used != value.size() || options.receipts < 0)
          throw EUsageError("--receipts needs a number >= 0, not " + value);
      } else if (name == "--quiet") {
        reader.NoValue();
        options.quiet = true;
      } else if (name == "--edition") {
        const std::string value = reader.Value("ado or bde");
        if (value != "ado" && value != "bde") throw EUsageError("--edition needs ado or bde");
        options.edition = value == "bde" ? Edition::Bde : Edition::Ado;
      } else if (name == "--no-run") {
        reader.NoValue();
        options.noRun = true;
      } else if (name == "--preview") {
        reader.NoValue();
        options.preview = true;
      } else if (name == "--report") {
        options.reportFile = reader.Value("a file");
        RefuseFolder(options.reportFile, "the report");
      } else {
        throw EUsageError("unknown option " + name);
      }
    }
    std::error_code ec;
    // A folder that does not exist yet passes, since WriteDemoInstallation creates it.
    if (!options.dir.empty() && fs::exists(options.dir, ec) && !fs::is_directory(options.dir, ec))
      throw EUsageError("--dir " + options.dir.string() + " is a file, not a folder");
  } catch (const EUsageError& e) {
    return UsageError(e.what(), kDemoUsage);
  }
  // Made only now, so that a mistyped option leaves no empty folder behind.
  if (options.dir.empty()) {
    options.dir = NewTempFolder("batchhost-demo-");
    if (options.dir.empty()) return UsageError("cannot make a temporary folder; give --dir", kDemoUsage);
  }
  // registry.reg and the profiles store this path, so it must not depend on the current folder of
  // whoever reads them.
  options.dir = fs::absolute(options.dir);
  options.dir.make_preferred();  // one separator in every path the demo writes and shows (Windows)
#ifdef _WIN32
  // Windows keeps the libraries beside the program.
  const fs::path libDir = fs::path(HostFolder());
  const char* const plugin = "KPVX42S.dll";
  const char* const brivo = "BrivoS.dll";
#else
  const fs::path libDir = fs::path(HostFolder()) / ".." / "lib";
  const char* const plugin = "KPVX42S.so";
  const char* const brivo = "BrivoS.so";
#endif
  // weakly_canonical folds the "." and ".." parts and accepts a file that does not exist. With the
  // program in /opt/b/bin the BDE plug-in becomes /opt/b/lib/bde/KPVX42S.so; BrivoS has one place
  // for both editions.
  options.plugin = fs::weakly_canonical(libDir / (options.edition == Edition::Bde ? "bde" : ".") / plugin);
  options.brivo = fs::weakly_canonical(libDir / brivo);
  return RunDemo(options, std::cout, std::cerr);
}

}  // namespace orv::host
