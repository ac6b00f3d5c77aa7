// The Brivo backend's configuration file BrivoS.ini in the server folder:
// system values per company and the user-defined field answers per job.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Variant.h"

namespace orv::brivo {

using KeyValues = std::vector<std::pair<AnsiString, AnsiString>>;

// Full path of BrivoS.ini: the registry value "ServerPath" of
// HKEY_LOCAL_MACHINE\Software\QZR\Orvane with "/" separators, + "BrivoS.ini".
// Raises std::runtime_error when the value is missing or the file does not exist.
std::string ConfigFileName();

// System values of a company: the entries of [SysInfo], each key once (its
// first occurrence), with those of [SysInfo.<company>] replacing entries of
// the same key (compared ignoring letter case) or added after them.
KeyValues SysInfoOf(const TProfileFile& config, const AnsiString& company);

// The user-defined field answer of a job: key `batchId` of [UDFTimes], empty when absent.
AnsiString UDFTimesOf(const TProfileFile& config, const AnsiString& batchId);

}  // namespace orv::brivo
