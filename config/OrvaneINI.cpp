#include "orvane/config/OrvaneINI.h"

#include <unordered_map>

#include <cstdlib>

#include "config/PasswordCodec.h"
#include "orvane/diagnostics/ErrorReport.h"
#include "orvane/platform/Edition.h"
#include "orvane/platform/Paths.h"
#include "orvane/platform/ProfileFile.h"
#include "orvane/platform/Registry.h"
#include "orvane/platform/Text.h"
#include "orvane/platform/UserName.h"

namespace orv {

namespace {

const char* const kClientProfile = "OrvaneC.ini";
const char* const kServerProfile = "OrvaneS.ini";

// The system code page as the readers see it: "936", "950", anything else
// "437"; the BDE edition keeps the number as it is.
AnsiString SystemCodePageText() {
  AnsiString text = std::to_string(SystemCodePage());
  if (!IsBdeEdition() && text != "936" && text != "950") text = "437";
  return text;
}

// The editions differ for pages other than 936 and 950: a UI page of "437" gives 2 in the BDE
// edition and 0 otherwise. UI "936" on a "950" system gives 4 in both.
uint8_t UIConvertModeOf(const AnsiString& ui, const AnsiString& sys) {
  if (IsBdeEdition()) {
    if (ui != "936") return 2;
    return sys == "950" ? 4 : 0;
  }
  if (ui == "950") return 2;
  if (ui == "936" && sys == "950") return 4;
  return 0;
}

// Only the two mixed pairs of 936 and 950 give a mode; equal pages, or a page such as "437" on
// either side, give 0.
uint8_t DBConvertModeOf(const AnsiString& ui, const AnsiString& db) {
  if (ui == "950" && db == "936") return 2;
  if (ui == "936" && db == "950") return 1;
  return 0;
}

// Case does not matter, but the whole text must match: "yes" is true, while "2", "on" and empty
// text are false.
bool FlagValue(const AnsiString& text) {
  AnsiString u = UpperCase(text);
  return u == "1" || u == "Y" || u == "YES" || u == "TRUE";
}

// Installation folder from the registry, with the platform separator at its end.
AnsiString InstallFolder(const AnsiString& value) { return IncludeTrailingPathDelimiter(NativePath(value)); }

// Chooses the per-user or shared profile file; shared when the per-user one is missing.
void LocateProfile(const AnsiString& base, const AnsiString& profileType, const char* fileName, AnsiString& profileDir,
                   AnsiString& profileUser, AnsiString& iniFileName) {
  if (!profileType.empty() && profileType != "0") {
    AnsiString user = ProfileUserName(CurrentUserName());
    profileDir = base + "Profile" + kPathDelim + user + kPathDelim;
    profileUser = user;
  } else {
    profileDir = base;
  }
  iniFileName = profileDir + fileName;
  if (!FileExists(iniFileName)) {
    profileDir = base;
    iniFileName = base + fileName;
  }
}

// Turns the raw "key=value" lines of the section into resolved folders, or
// the default folder when the section had none.
void ResolveWorkDLLPaths(TStringList& paths, const AnsiString& base, const char* defaultSub) {
  if (paths.Empty()) {
    paths.Add(NativePath(base + defaultSub));
    return;
  }
  // Each entry's value is the first one of its key (compared ignoring case),
  // found in a table made in one pass over the raw lines.
  std::unordered_map<std::string, AnsiString> first;
  for (int i = 0; i < paths.Count(); ++i) first.emplace(AsciiUpperCase(paths.Names(i)), paths.ValueFromIndex(i));
  // Replaces the raw lines in place, which is why the table had to be complete first. "A=x"
  // followed by "a=y" gives the folder of x twice. The lookup cannot fail, because the first loop
  // entered the name of every line.
  for (int i = 0; i < paths.Count(); ++i) {
    AnsiString value = first.at(AsciiUpperCase(paths.Names(i)));
    // An empty value becomes a single backslash, which MakeAbsolutePath resolves to the base
    // folder itself. With base "/opt/q/", "pkg" ends as "/opt/q/pkg/".
    if (value.empty() || (value.back() != '\\' && value.back() != '/')) value += "\\";
    paths[i] = NativePath(MakeAbsolutePath(value, base));
  }
}

// Both readers compute their conversion modes from the code pages they hold.
template <typename Reader>
void SetConvertModes(Reader& r) {
  r.UIConvertMode = UIConvertModeOf(r.UICodePage, r.SysCodePage);
  r.DBConvertMode = DBConvertModeOf(r.UICodePage, r.DBCodePage);
}

// The reset values both readers share; a second Load that fails early leaves
// nothing of the first one behind.
template <typename Reader>
void ResetCommon(Reader& r) {
  r.ErrorCode.clear();
  r.ProfileDir.clear();
  r.IniFileName.clear();
  r.ProfileType = "0";
  r.ProfileUser = "Default";
  r.UICodePage = "936";
  r.DBCodePage = "936";
  r.SysCodePage = SystemCodePageText();
  r.UICodePage = r.SysCodePage;
  r.SupportCallBack = false;
  r.WorkDLLPaths.Clear();
  r.ProductVersion.clear();
  // The modes must fit the reset pages even if Load returns early: on a "950" system the UI page
  // is "950" and the database page "936", so both modes are 2.
  SetConvertModes(r);
}

// Reads the installation folder value `pathValue` and "ProfileType" from the
// installation key. False with ErrorCode "E;000015" when the key cannot be opened.
template <typename Reader>
bool ReadInstallationKey(Reader& r, const char* pathValue, AnsiString& path) {
  TRegistryKey key;
  if (!key.Open(RegistryRoot::LocalMachine, kOrvaneRegistryKey)) {
    r.ErrorCode = kErrNoRegistryKey;
    return false;
  }
  path = key.ReadString(pathValue);
  // Replaces the "0" from ResetCommon; LocateProfile treats empty text like "0", as the shared
  // profile.
  r.ProfileType = key.ReadString("ProfileType");
  return true;
}

}  // namespace

// ---------------------------------------------------------------- client

TOrvaneIniC::TOrvaneIniC() { Load(); }

TOrvaneIniC::~TOrvaneIniC() = default;

void TOrvaneIniC::Reset() {
  ClientPath.clear();
  ServerList.Clear();
  LangType.clear();
  CreateGifBeforeSendEF.clear();
  AutoCheckNewMsg.clear();
  CheckInterval.clear();
  PopupMsg.clear();
  LoginCheck.clear();
  ResetCommon(*this);
}

bool TOrvaneIniC::Load() {
  Reset();
  if (!ReadInstallationKey(*this, "ClientPath", ClientPath)) return false;
  // This failure sets no ErrorCode. After construction, where the result is dropped, it shows only
  // in the empty ClientPath.
  if (ClientPath.empty()) return false;
  ClientPath = InstallFolder(ClientPath);
  LocateProfile(ClientPath, ProfileType, kClientProfile, ProfileDir, ProfileUser, IniFileName);

  TProfileFile ini(IniFileName);
  const bool bde = IsBdeEdition();
  LangType = ini.ReadString("Client Components", "LangType", "ENG");
  ProductVersion = ini.ReadString("ProductVersion", "Version", "");
  if (!bde) CreateGifBeforeSendEF = ini.ReadString("UserDefine", "CreateGifBeforeSendEF", "Y");
  // The default is the system page from Reset, except in the BDE edition. The modes computed in
  // Reset are stale from here until SetConvertModes runs again below.
  UICodePage = ini.ReadString("CodePage", "UICodePage", bde ? AnsiString("936") : SysCodePage);
  DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  SupportCallBack = FlagValue(ini.ReadString("Server Information", "SupportCallBack", "0"));
  AnsiString computers = Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
  int port = ini.ReadInteger("Server Information", "ServerPort", 211);
  ini.ReadSectionValues("WorkDLLPath", WorkDLLPaths);
  if (!bde) {
    AutoCheckNewMsg = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");
  }
  SetConvertModes(*this);

  // One closing ";" is dropped, so "srv1;srv2;" names two servers and not a third, empty one. A
  // lone ";" leaves nothing and ends in kErrNoServerName.
  if (!computers.empty() && computers.back() == ';') computers.pop_back();
  if (computers.empty()) {
    ErrorCode = kErrNoServerName;
    return false;
  }
  // Servers are the last dimension because that is the one RedimLast grows. For "srv1;srv2" the
  // array starts with column 0 and is extended to column 1 for the second name.
  ServerList = Variant::CreateArray({{0, 1}, {0, 0}});
  int entry = 0;
  size_t start = 0;
  while (true) {
    // The position found is relative to start, hence the addition below: in "srv1;srv2" it is 4,
    // and start moves to 5. Names are not trimmed one by one, and each gets the same port.
    size_t sep = FindAnsi(std::string_view(computers).substr(start), ";");
    AnsiString name = sep == std::string::npos ? computers.substr(start) : computers.substr(start, sep);
    if (entry > ServerList.HighBound(2)) ServerList.RedimLast(entry);
    ServerList.At(0, entry) = name;
    ServerList.At(1, entry) = port;
    ++entry;
    if (sep == std::string::npos) break;
    start += sep + 1;
  }
  ResolveWorkDLLPaths(WorkDLLPaths, ClientPath, "C_PKG\\");
  return true;
}

// ---------------------------------------------------------------- server

TOrvaneIniS::TOrvaneIniS() { Load(); }

TOrvaneIniS::~TOrvaneIniS() = default;

// Clearing DBSettings makes it stop being an array, which is how CellText and callers recognise
// that no profile was read.
void TOrvaneIniS::Reset() {
  ServerPath.clear();
  DBSettings.Clear();
  DBKind = 0;
  SystemControlAddress.clear();
  OtherSystemControlAddress.clear();
  ResetCommon(*this);
}

bool TOrvaneIniS::Load() {
  Reset();
  if (!ReadInstallationKey(*this, "ServerPath", ServerPath)) return false;
  if (ServerPath.empty()) return false;
  ServerPath = InstallFolder(ServerPath);
  LocateProfile(ServerPath, ProfileType, kServerProfile, ProfileDir, ProfileUser, IniFileName);

  const bool bde = IsBdeEdition();
  // Rows are 0 main database, 1 temporary database, 2 password control and 3 Ect. The BDE edition
  // has no columns 6 and 7, so code that writes them must stay inside the tests for the other
  // edition.
  DBSettings = Variant::CreateArray({{0, 3}, {0, bde ? 5 : 7}});
  TProfileFile ini(IniFileName);
  const char* const dbe = "DBE Setting";
  auto text = [&](int r, int c, const char* key, const char* def) {
    DBSettings.At(r, c) = ini.ReadString(dbe, key, def);
  };
  auto number = [&](int r, int c, const char* key, int def) { DBSettings.At(r, c) = ini.ReadInteger(dbe, key, def); };

  ProductVersion = ini.ReadString("ProductVersion", "Version", "");
  UICodePage = ini.ReadString("CodePage", "UICodePage", bde ? AnsiString("936") : SysCodePage);
  DBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  text(0, 1, "MainUserName", "sa");
  // A stored text that cannot be decoded does not stop the load: the cell then holds
  // kPasswordError.
  DBSettings.At(0, 2) = DecodeSQLSa(ini.ReadString(dbe, "XXXXXX", ""));
  text(0, 0, "MainAlias", "Vantor");
  text(0, 3, "MainDBType", "MSSQL");
  text(0, 4, "MainDBName", "");
  if (bde) {
    // Looks up the alias just stored in cell [0, 0], so that cell must be filled first.
    DBSettings.At(0, 5) = OdbcServerOfAlias(DBSettings.At(0, 0).AsString());
  } else {
    text(0, 5, "MainServerName", "");
    SystemControlAddress = ini.ReadString(dbe, "SystemControlAddress", "");
    // A blank address means the main server, so cell [0, 5] has to be read before this. Trim
    // serves only the test; an address that is not blank keeps its surrounding blanks.
    if (Trim(SystemControlAddress).empty()) SystemControlAddress = DBSettings.At(0, 5).AsString();
    OtherSystemControlAddress = ini.ReadString(dbe, "OtherSystemControlAddress", "");
    if (Trim(OtherSystemControlAddress).empty()) OtherSystemControlAddress = DBSettings.At(0, 5).AsString();
    number(0, 6, "MainConnectionTimeOut", 300);
    number(0, 7, "MainCommandTimeOut", 3000);
  }
  text(1, 0, "TempAlias", "VantorTemp");
  text(1, 1, "TempUserName", "sa");
  DBSettings.At(1, 2) = DecodeSQLSa(ini.ReadString(dbe, "TempPassword", ""));
  text(1, 3, "TempDBType", "PARADOX");
  text(1, 4, "TempDBName", "");
  if (!bde) {
    text(1, 5, "TempDriverName", "PostgreSQL");
    number(1, 6, "TempConnectionTimeOut", 300);
    number(1, 7, "TempCommandTimeOut", 3000);
  }
  DBSettings.At(2, 0) = Trim(ini.ReadString("DBPasswordCtrl", "ComputerName", ""));
  DBSettings.At(2, 1) = ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211);
  DBSettings.At(2, 2) = ini.ReadInteger("DBPasswordCtrl", "ClientSocketPort", 1024);
  SupportCallBack = FlagValue(ini.ReadString("DBPasswordCtrl", "SupportCallBack", "0"));
  // This cell of row 2 comes from the "DBE Setting" section, unlike its neighbours, which come
  // from "DBPasswordCtrl".
  text(2, 3, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
  text(3, 0, "EctAlias", "EDIDATA");
  text(3, 1, "EctUserName", "sa");
  text(3, 2, "EctPassword", "");
  ini.ReadSectionValues("WorkDLLPath", WorkDLLPaths);

  AnsiString type = DBSettings.At(0, 3).AsString();
  // Any type other than these two, unknown ones included, counts as 0. Case is ignored, so
  // "Oracle" gives 1.
  DBKind = 0;
  if (SameText(type, "ORACLE")) DBKind = 1;
  if (SameText(type, "DB2")) DBKind = 2;
  SetConvertModes(*this);
  ResolveWorkDLLPaths(WorkDLLPaths, ServerPath, "S_PKG\\");
  return true;
}

void TOrvaneIniS::AssignWorkDLLPaths(TStringList& paths) const { paths = WorkDLLPaths; }

// A cell as text; cells that do not exist (no profile read, BDE edition) are empty.
AnsiString TOrvaneIniS::CellText(int row, int column) const {
  // Dimension 1 counts rows and 2 columns. Only the upper bounds are tested, so callers must pass
  // indexes from 0 up. In the BDE edition column 6 exceeds 5 and reads as empty.
  if (!DBSettings.IsArray() || column > DBSettings.HighBound(2) || row > DBSettings.HighBound(1)) return AnsiString();
  return DBSettings.At(row, column).AsString();
}

AnsiString TOrvaneIniS::GetMainServerName() const { return CellText(0, 5); }

namespace {

// A value that could end its attribute early (";"), open a quoted form or
// lose blanks at its ends is enclosed in double quotes with embedded double
// quotes doubled, so a password or name can never add attributes of its own.
// Every other value goes in as it is.
AnsiString ConnectionValue(const AnsiString& value) {
  bool quote = value.find_first_of(";\"'") != AnsiString::npos ||
               (!value.empty() &&
                (static_cast<unsigned char>(value.front()) <= ' ' || static_cast<unsigned char>(value.back()) <= ' '));
  if (!quote) return value;
  AnsiString out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

AnsiString TOrvaneIniS::BuildConnectionString() const {
  return "Provider=SQLOLEDB.1;Password=" + ConnectionValue(CellText(0, 2)) +
         ";Persist Security Info=True;User ID=" + ConnectionValue(CellText(0, 1)) +
         ";Initial Catalog=" + ConnectionValue(CellText(0, 4)) +
         ";Data Source=" + ConnectionValue(GetMainServerName()) +
         ";Auto Translate=False;Connect Timeout=" + ConnectionValue(CellText(0, 6)) +
         ";Extended Properties=\"Command Timeout=" + ConnectionValue(CellText(0, 7)) + "\"";
}

// ---------------------------------------------------------------- free functions

// A longer name does not fit the platform's 32-byte buffer: the query fails,
// which reads as no name (cutting it could name another user's folder).
AnsiString ProfileUserName(std::string_view systemName) {
  // 31 bytes and the closing zero fill the 32. A name of 32 bytes already gives empty text.
  constexpr size_t kMaxUserName = 31;
  return systemName.size() > kMaxUserName ? AnsiString() : AnsiString(systemName);
}

AnsiString MakeAbsolutePath(std::string_view path, std::string_view base) {
  bool drive =
      path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  bool network = path.size() >= 2 && (path.substr(0, 2) == "\\\\" || path.substr(0, 2) == "//");
  if (drive || network || (!path.empty() && path[0] == '/')) return AnsiString(path);
  if (!path.empty() && path[0] == '\\') return AnsiString(base) + AnsiString(path.substr(1));
  return AnsiString(base) + AnsiString(path);
}

// Only the conversion error is turned into a result; other exceptions pass through. Callers
// receive kPasswordError in place of a password and have to compare with it to notice the failure.
AnsiString DecodeSQLSa(std::string_view stored) {
  try {
    return DecodeStoredPassword(stored);
  } catch (const EConvertError& e) {
    WriteErrorReport(&e, EncodeSQLSa("DecodeSQLSa"), SysText("解析 Sa 时发生错误!"));
    return kPasswordError;
  }
}

AnsiString EncodeSQLSa(std::string_view password) { return EncodeStoredPassword(password); }

AnsiString OdbcServerOfAlias(std::string_view alias) {
  if (Trim(alias).empty()) return AnsiString();
  std::vector<std::string> files;
  if (const char* env = std::getenv("ODBCINI"); env && *env) files.push_back(env);
  std::string home = UserHomeFolder();
  // Without a known home folder the entry is left out, as the path would otherwise point to the
  // root folder.
  if (!home.empty()) files.push_back(home + "/.odbc.ini");
  files.push_back("/etc/odbc.ini");
  for (const std::string& file : files) {
    TProfileFile ini(file);
    // The first file that has the section decides, even if it names no server; later files are
    // then not consulted. An existing "Server" key wins over "Servername" even when its value is
    // empty.
    if (!ini.SectionExists(alias)) continue;
    if (ini.KeyExists(alias, "Server")) return ini.ReadString(alias, "Server", "");
    return ini.ReadString(alias, "Servername", "");
  }
  return AnsiString();
}

}  // namespace orv
