// Readers of the installation's registry key and profile files: the client
// profile "OrvaneC.ini" and the server profile "OrvaneS.ini". A reader reads
// once when it is made (and again on Load); it never writes anything.
//
// Folder fields use this platform's separator and end in it ("/" on POSIX):
// values read from the registry or a profile have their backslashes turned
// into "/" before they become paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orvane/platform/StringList.h"
#include "orvane/platform/Variant.h"

namespace orv {

// Error codes of the readers.
inline constexpr const char* kErrNoRegistryKey = "E;000015";
inline constexpr const char* kErrNoServerName = "E;000016";
// What DecodeSQLSa gives for a stored text that is not hexadecimal.
inline constexpr const char* kPasswordError = "QZ_Say_Password_Error";

// Installation key under HKEY_LOCAL_MACHINE.
inline constexpr const char* kOrvaneRegistryKey = "Software\\QZR\\Orvane";

class TOrvaneIniC {
 public:
  TOrvaneIniC();  // runs Load; the result shows in the fields only
  ~TOrvaneIniC();
  TOrvaneIniC(const TOrvaneIniC&) = delete;
  TOrvaneIniC& operator=(const TOrvaneIniC&) = delete;

  bool Load();

  AnsiString ClientPath;
  AnsiString ProfileDir;
  AnsiString ProfileType;
  AnsiString ProfileUser;
  AnsiString UICodePage;
  AnsiString DBCodePage;
  AnsiString SysCodePage;
  uint8_t UIConvertMode = 0;
  uint8_t DBConvertMode = 0;
  bool SupportCallBack = false;
  AnsiString IniFileName;
  Variant ServerList;  // [0, i] name, [1, i] port of server i
  AnsiString ErrorCode;
  AnsiString LangType;
  TStringList WorkDLLPaths;
  AnsiString ProductVersion;
  AnsiString CreateGifBeforeSendEF;
  AnsiString AutoCheckNewMsg;
  AnsiString CheckInterval;
  AnsiString PopupMsg;
  AnsiString LoginCheck;

 private:
  void Reset();
};

class TOrvaneIniS {
 public:
  TOrvaneIniS();  // runs Load; callers test ErrorCode and DBSettings.IsArray()
  ~TOrvaneIniS();
  TOrvaneIniS(const TOrvaneIniS&) = delete;
  TOrvaneIniS& operator=(const TOrvaneIniS&) = delete;

  bool Load();
  // Replaces the contents of `paths` by a copy of WorkDLLPaths.
  void AssignWorkDLLPaths(TStringList& paths) const;
  // The OLE DB connection string of the main database (it holds the password:
  // never log it or put it into a message). A value holding ";", a quote or
  // blanks at its ends is enclosed in double quotes (embedded ones doubled).
  AnsiString BuildConnectionString() const;
  AnsiString GetMainServerName() const;  // cell [0, 5] as text

  AnsiString ServerPath;
  AnsiString ProfileDir;
  AnsiString ProfileType;
  AnsiString ProfileUser;
  AnsiString UICodePage;
  AnsiString DBCodePage;
  AnsiString SysCodePage;
  uint8_t UIConvertMode = 0;
  uint8_t DBConvertMode = 0;
  bool SupportCallBack = false;
  AnsiString IniFileName;
  Variant DBSettings;  // [0..3, 0..7] (BDE edition [0..3, 0..5]); Empty until a profile is read
  AnsiString ErrorCode;
  TStringList WorkDLLPaths;
  AnsiString ProductVersion;
  uint8_t DBKind = 0;  // 0 SQL Server, 1 Oracle, 2 DB2
  AnsiString SystemControlAddress;
  AnsiString OtherSystemControlAddress;

 private:
  void Reset();
  AnsiString CellText(int row, int column) const;
};

// The user name the per-user profile folder is named by: the system's name,
// or empty when it is longer than 31 characters (a failed query).
AnsiString ProfileUserName(std::string_view systemName);

// The text of a folder value resolved against a base folder: a value that
// starts with "/" or has a drive part ("C:") or a network prefix ("\\server")
// is kept; one that starts with "\" is base + the value without its first
// character; anything else is base + value. Pure text: no separators change.
AnsiString MakeAbsolutePath(std::string_view path, std::string_view base);

// Stored password text <-> password. The stored text is two lowercase hex
// digits per password byte after the system's byte transform; the empty
// password is stored as the encoding of a marker text (see config/README.md).
// A stored text that is not hexadecimal gives kPasswordError and an error
// report in the alert file (which never shows the stored text).
AnsiString DecodeSQLSa(std::string_view stored);
AnsiString EncodeSQLSa(std::string_view password);

// The BDE edition's "SERVER NAME" of an engine alias: the server entry
// ("Server", else "Servername") of the ODBC data source of that name, read
// from $ODBCINI, else ~/.odbc.ini, else /etc/odbc.ini (the first that has the
// data source). Empty when none has it.
AnsiString OdbcServerOfAlias(std::string_view alias);

}  // namespace orv
