// Text in the system ANSI code page and its conversions (glibc iconv, OpenCC).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orvane/platform/Variant.h"

namespace orv {

class ETextConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The system ANSI code page: registry value "ACP" of
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Nls\CodePage, default 936.
// Read once per process; ResetSystemCodePageCache() makes the next call read again (tests).
int SystemCodePage();
void ResetSystemCodePageCache();

// iconv charset name of a Windows code page (936 -> "CP936", 950 -> "CP950", ...).
std::string CharsetOfCodePage(int codePage);

// Conversions between a code page and UTF-8 / UTF-16. Bytes that cannot be
// converted raise ETextConversionError.
std::string AnsiToUtf8(std::string_view ansi, int codePage);
AnsiString Utf8ToAnsi(std::string_view utf8, int codePage);
std::u16string AnsiToWide(std::string_view ansi, int codePage);
AnsiString WideToAnsi(std::u16string_view wide, int codePage);
std::string WideToUtf8(std::u16string_view wide);
std::u16string Utf8ToWide(std::string_view utf8);
// UTF-8 in a code page where a character the code page lacks becomes "?"
// instead of costing the whole text.
AnsiString Utf8ToAnsiLossy(std::string_view utf8, int codePage);

// Same, in the system code page.
inline std::string AnsiToUtf8(std::string_view ansi) { return AnsiToUtf8(ansi, SystemCodePage()); }
inline AnsiString Utf8ToAnsi(std::string_view utf8) { return Utf8ToAnsi(utf8, SystemCodePage()); }
inline std::u16string AnsiToWide(std::string_view ansi) { return AnsiToWide(ansi, SystemCodePage()); }
inline AnsiString WideToAnsi(std::u16string_view wide) { return WideToAnsi(wide, SystemCodePage()); }

// Converts between one code page and UTF-8 with an iconv descriptor per
// direction, opened on first use and closed with the object (per-object, not
// per-thread storage, so a library using it can be unloaded). Text of plain
// ASCII is returned as it is when the code page keeps ASCII unchanged. Not
// for use from two threads at once. Raises as AnsiToUtf8 / Utf8ToAnsi do.
class TextCodec {
 public:
  explicit TextCodec(int codePage);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  int CodePage() const { return codePage_; }
  std::string ToUtf8(std::string_view ansi);
  AnsiString FromUtf8(std::string_view utf8);
  // Same, into out (its storage reused).
  void ToUtf8(std::string_view ansi, std::string& out);
  void FromUtf8(std::string_view utf8, std::string& out);

 private:
  struct Direction;
  int codePage_;
  bool asciiSafe_;
  std::string charset_;
  std::unique_ptr<Direction> toUtf8_;
  std::unique_ptr<Direction> fromUtf8_;
};

// True when every byte is below 0x80.
bool IsAscii(std::string_view s);

// Simplified <-> traditional Chinese characters (OpenCC, packaged s2t/t2s by full path).
std::string SimplifiedToTraditional(std::string_view utf8);
std::string TraditionalToSimplified(std::string_view utf8);

// A built-in text written in the sources as UTF-8, rendered in the system code
// page (through simplified -> traditional first when that code page is 950).
// Rendered once per literal and code page, then cached.
const AnsiString& SysText(std::string_view utf8);

// Blank and control-character trimming as the platform's Trim does (every byte <= ' ').
// TrimView is the same cut without a copy, for parsers working on views; the
// second form cuts only the given bytes (the profile and registry file rules).
std::string_view TrimView(std::string_view s);
std::string_view TrimView(std::string_view s, std::string_view blanks);
AnsiString Trim(std::string_view s);
AnsiString TrimLeft(std::string_view s);
AnsiString TrimRight(std::string_view s);
AnsiString UpperCase(std::string_view s);  // ASCII letters only; DBCS bytes untouched
AnsiString LowerCase(std::string_view s);
// Every ASCII letter in upper case, whatever the code page: for texts that are
// not in the system code page (UTF-8 statements, file and driver names, registry
// paths, which must not ask for the code page themselves).
std::string AsciiUpperCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);  // ASCII case-insensitive equality

// Bytes of the double-byte code pages: a lead byte starts a two-byte
// character (936 and 950: 0x81..0xFE); a trail byte may follow it (936:
// 0x40..0xFE but 0x7F; 950: 0x40..0x7E and 0xA1..0xFE). Other code pages have
// neither. No separator, quote or dot (all below 0x40) is ever a trail byte.
bool IsLeadByte(unsigned char c, int codePage);
bool IsTrailByte(unsigned char c, int codePage);

// A text as an SQL string literal: enclosed in single quotes, every quote
// byte doubled, also right after a lead byte (0x27 is never a trail byte, and
// a server that reads the bytes otherwise must not see the literal end there).
// The one quoting of values written into statement texts.
AnsiString QuotedSqlText(std::string_view text);

// Position of the first occurrence of needle in hay that does not start on the
// second byte of a double-byte character of the given code page (936/950 lead
// bytes 0x81..0xFE); npos when none, or when either text is empty.
size_t FindAnsi(std::string_view hay, std::string_view needle, int codePage);
inline size_t FindAnsi(std::string_view hay, std::string_view needle) {
  return FindAnsi(hay, needle, SystemCodePage());
}

}  // namespace orv
