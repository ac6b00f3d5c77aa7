// `batchhost check`: is this installation ready for a run of the plug-in?
// The registry file is looked at here; everything else (profiles,
// connection, company database, backend, the job's tables and master rows)
// by the plug-in itself in its set-up check, through the same code a run uses.
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "host/Cli.h"
#include "host/Commands.h"
#include "host/ExitCodes.h"
#include "host/PluginHost.h"
#include "host/RunSink.h"
#include "orvane/platform/Environment.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"

namespace orv::host {

namespace {

const char* const kCheckUsage =
    "usage: batchhost check --plugin FILE [--company ID] [--database NAME] [--user U] [--log-dir DIR]\n"
    "Lists every problem of the installation that would keep a run from working\n"
    "(registry file, OrvaneS.ini, server folder, connection, company database, tables,\n"
    "master rows, system values, backend classes). Exit code 0 only when a run can work,\n"
    "2 when a problem was found; warnings (printed after the problems) do not fail it.\n"
    "The company defaults to MainDBName of OrvaneS.ini.\n";

std::string Utf8(const AnsiString& text) {
  try {
    return AnsiToUtf8(text);
  } catch (const std::exception&) {
    // Text that cannot be converted is passed on byte for byte, so a company name is still
    // available.
    return text;
  }
}

// MainDBName of the server profile the registry names; empty when unknown.
std::string ProfileCompany() {
  // A failure here only leaves the company empty; the check itself still goes ahead.
  try {
    const AnsiString server = ReadRegistryString(RegistryRoot::LocalMachine, "Software\\QZR\\Orvane", "ServerPath");
    if (server.empty()) return {};
    const std::string ini = IncludeTrailingPathDelimiter(NativePath(server)) + "OrvaneS.ini";
    return Utf8(GetProfileString(ini, "DBE Setting", "MainDBName", ""));
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

// Runs the plug-in once in check mode, with a RunSink collecting its findings, and adds the
// problems seen from outside. Mistakes in the arguments end in the usage text before anything is
// loaded.
int CheckCommand(const std::vector<std::string>& args) {
  std::string plugin, company, database, user;
  try {
    ArgReader reader(args);
    std::string name;
    while (reader.Next(name)) {
      if (name == "--help" || name == "-h") {
        std::cout << kCheckUsage;
        return kExitPosted;
      } else if (name == "--plugin") {
        plugin = reader.Value("a file");
      } else if (name == "--company") {
        company = reader.Value("an identifier");
      } else if (name == "--database") {
        database = reader.Value("a name");
      } else if (name == "--user") {
        user = reader.Value("a user");
      } else if (name == "--log-dir") {
        // Made absolute against this command's current directory and set before the plug-in is
        // loaded, so that its daily log check can find the folder.
        SetEnvironmentValue("ORVANE_LOG_DIR", std::filesystem::absolute(reader.Value("a folder")).string());
      } else {
        throw EUsageError("unknown option " + name);
      }
    }
    if (plugin.empty()) throw EUsageError("check needs --plugin FILE");
    plugin = ResolvePlugin(plugin);
  } catch (const EUsageError& e) {
    return UsageError(e.what(), kCheckUsage);
  }

  std::vector<std::pair<std::string, std::string>> problems;
  std::vector<std::string> warnings;
  const std::string registry = RegistryFilePath();
  std::error_code ec;
  // Without the registry file the plug-in is not loaded and this is the one problem listed. With
  // ec, a path that cannot be examined counts as missing instead of raising.
  if (!std::filesystem::is_regular_file(registry, ec)) {
    problems.emplace_back("registry file", registry + " does not exist (set ORVANE_REGISTRY)");
  } else {
    // A company given on the command line wins; the profile is read only without one.
    if (company.empty()) company = ProfileCompany();
    try {
      PluginHost host(plugin);
      SinkOptions options;
      options.mode = "check";
      auto sink = std::make_shared<RunSink>(options);
      // The values go by position. Without --database the company stands in, so --company C01
      // alone puts C01 in both places.
      Variant params = Variant::ArrayOf(
          {Variant(AnsiString("CHECK")), Variant(Utf8ToAnsi(company)), Variant(Utf8ToAnsi(user)), Variant::ArrayOf({}),
           Variant(Utf8ToAnsi(database.empty() ? company : database)), Variant(AnsiString("CHECK"))});
      RunOutcome outcome = host.Run(params, Variant(std::shared_ptr<AutomationObject>(sink)));
      // This assignment replaces the whole list, so problems found here must be added after it or
      // they are lost.
      problems = sink->Tally().problems;
      warnings = sink->Tally().warnings;
      if (outcome.raised) problems.emplace_back("plug-in", "the check raised: " + outcome.error);
      // An empty problem list proves nothing by itself: without this test, a plug-in that ignored
      // the sink would be reported as able to run.
      if (!sink->Tally().heard)
        problems.emplace_back("plug-in", plugin + " does not answer the set-up check (not built on this framework)");
    } catch (const EPluginError& e) {
      // Plug-in errors get their own subject; other standard exceptions from this block are listed
      // under "parameters".
      problems.emplace_back("plug-in", e.what());
    } catch (const std::exception& e) {
      problems.emplace_back("parameters", e.what());
    }
  }
  for (const auto& [subject, message] : problems) std::cout << "problem: " << subject << ": " << message << "\n";
  for (const std::string& w : warnings) std::cout << "warning: " << w << "\n";
  // Only problems decide the exit code: two warnings and no problem still return kExitPosted.
  if (!problems.empty()) {
    std::cout << problems.size() << (problems.size() == 1 ? " problem" : " problems")
              << " found: a run cannot work yet\n";
    return kExitUsage;
  }
  std::cout << "no problem found: a run of " << plugin << " on company " << company << " can work\n";
  return kExitPosted;
}

}  // namespace orv::host
