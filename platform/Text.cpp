/*
 * Converts text between code pages, UTF-8 and UTF-16LE through iconv, turns simplified Chinese
 * into traditional and back through OpenCC, and offers trimming, case, search and quoting helpers
 * that work on bytes. One-shot conversions open a descriptor in Convert, while TextCodec keeps one
 * per direction; both end in ConvertWith, which raises ETextConversionError on bad input unless
 * told to be lenient. The system code page comes from the registry and is cached behind a mutex;
 * it decides how the case functions step over double-byte characters and how SysText renders
 * built-in texts.
 */
#include "orvane/platform/Text.h"

#include <iconv.h>
#include <opencc/opencc.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "orvane/platform/HostFolder.h"
#include "orvane/platform/Registry.h"

namespace orv {

namespace {

// Used when the registry text is no positive number.
constexpr int kDefaultCodePage = 936;
#ifdef _WIN32
// Windows: OpenCC's data ships in the folder "opencc" beside the library.
std::string OpenCCConfig(const char* name) { return ModuleFolder() + "\\opencc\\" + name; }
#else
std::string OpenCCConfig(const char* name) { return std::string("/usr/share/opencc/") + name; }
#endif

// Guards gCodePage, both when it is read and when it is reset.
std::mutex gCodePageMutex;
int gCodePage = 0;  // 0: not read yet

// The input argument of iconv: `char**` in glibc, `const char**` in GNU
// libiconv (the Windows build).
struct IconvInput {
  // Points at the caller's own pointer, so the progress iconv makes shows up in that variable.
  char** p;
  operator char**() const { return p; }
  operator const char**() const { return const_cast<const char**>(p); }
};

// One conversion through descriptor cd (reset first). With `lenient`, bytes
// that cannot be converted become "?" instead of raising (used for built-in
// texts only).
void ConvertWith(iconv_t cd, std::string_view input, const char* from, const char* to, bool lenient, std::string& out) {
  // A descriptor kept by TextCodec may have been left in the middle of a shift state by a
  // conversion that raised, so it goes back to its initial state here.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.clear();
  // Only a first guess: ASCII to UTF-16LE doubles, a two-byte character becomes three bytes in
  // UTF-8. The string still grows when this falls short.
  out.reserve(input.size() * 2 + 8);
  char* inPtr = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char buf[4096];
  std::string error;
  while (inLeft > 0) {
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    size_t rc = iconv(cd, IconvInput{&inPtr}, &inLeft, &outPtr, &outLeft);
    // Append before looking at rc: iconv may have written good characters ahead of the one that
    // stopped it, and the next round starts again at the front of buf.
    out.append(buf, static_cast<size_t>(outPtr - buf));
    if (rc != static_cast<size_t>(-1)) continue;
    // The buffer is full, which is no error. inPtr and inLeft have already moved on, so the next
    // round resumes behind the last converted character.
    if (errno == E2BIG) continue;
    if (lenient) {
      // One "?" per character: a UTF-8 source drops the whole sequence.
      out += '?';
      ++inPtr;
      --inLeft;
      bool utf8 = std::string_view(from) == "UTF-8";
      // Continuation bytes have the form 10xxxxxx. For E4 B8 AD the step above drops E4 and this
      // loop drops B8 and AD, so three bytes give one "?". For other sources a single byte is
      // dropped.
      while (utf8 && inLeft > 0 && (static_cast<unsigned char>(*inPtr) & 0xC0) == 0x80) {
        ++inPtr;
        --inLeft;
      }
      continue;
    }
    // EINVAL means the input ends inside a character. The offset counts from zero: with five bytes
    // of which the last is a lone lead byte, inLeft is 1 and the message says byte 4.
    error = std::string(errno == EINVAL ? "Incomplete character" : "Invalid character") + " at byte " +
            std::to_string(input.size() - inLeft) + " converting " + from + " to " + to;
    break;
  }
  if (error.empty()) {
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // flush shift state
    out.append(buf, static_cast<size_t>(outPtr - buf));
  }
  if (!error.empty()) throw ETextConversionError(error);
}

// iconv_open takes the target first, the reverse of the parameter order here. The caller owns the
// descriptor and must close it.
iconv_t OpenDescriptor(const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw ETextConversionError(std::string("No conversion from ") + from + " to " + to);
  return cd;
}

// A descriptor for one conversion, closed when it ends.
std::string Convert(std::string_view input, const char* from, const char* to, bool lenient) {
  iconv_t cd = OpenDescriptor(from, to);
  std::string out;
  try {
    ConvertWith(cd, input, from, to, lenient, out);
  } catch (...) {
    // ConvertWith reports bad input by raising, so the descriptor has to be closed on this path
    // too.
    iconv_close(cd);
    throw;
  }
  iconv_close(cd);
  return out;
}

// Whether the code page writes the 128 ASCII characters as UTF-8 does.
bool KeepsAscii(const std::string& charset) {
  std::string ascii;
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  try {
    return Convert(ascii, charset.c_str(), "UTF-8", false) == ascii &&
           Convert(ascii, "UTF-8", charset.c_str(), false) == ascii;
  } catch (const ETextConversionError&) {
    return false;
  }
}

// Joins the bytes low one first by shifting, so the byte order of the host does not matter: 2D 4E
// becomes 0x4E2D. An odd last byte would be left out by the halved size.
std::u16string BytesToU16(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

// The reverse of BytesToU16: 0x4E2D becomes 2D 4E, the order "UTF-16LE" names.
std::string U16ToBytes(std::u16string_view wide) {
  std::string out(wide.size() * 2, '\0');
  for (size_t i = 0; i < wide.size(); ++i) {
    out[2 * i] = static_cast<char>(wide[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(wide[i] >> 8);
  }
  return out;
}

// One OpenCC converter opened from its packaged configuration by full path
// (a stray configuration in the working folder must not win), kept for the
// process lifetime.
class OpenCCConverter {
 public:
  explicit OpenCCConverter(std::string config) : config_(std::move(config)) {}
  // The handle stays invalid when nothing but empty texts was converted or the open failed, and
  // then there is nothing to close.
  ~OpenCCConverter() {
    if (handle_ != kInvalid) opencc_close(handle_);
  }
  std::string Convert(std::string_view utf8) {
    if (utf8.empty()) return std::string();
    // Held through opening and converting, so two threads neither open the configuration twice nor
    // use the handle at the same time.
    std::lock_guard<std::mutex> lock(mutex_);
    // Opened by the first text that is not empty. After a failure handle_ is still kInvalid, so
    // the next call tries again.
    if (handle_ == kInvalid) {
      handle_ = opencc_open(config_.c_str());
      if (handle_ == kInvalid)
        throw ETextConversionError(std::string("Cannot open the character converter ") + config_);
    }
    char* converted = opencc_convert_utf8(handle_, utf8.data(), utf8.size());
    if (!converted) throw ETextConversionError("Simplified/traditional conversion failed");
    std::string out(converted);
    // The buffer belongs to OpenCC and must go back through its own function, after the copy is
    // made.
    opencc_convert_utf8_free(converted);
    return out;
  }

 private:
  // opencc_open reports failure as -1 and not as a null pointer.
  static inline const opencc_t kInvalid = reinterpret_cast<opencc_t>(-1);
  const std::string config_;
  std::mutex mutex_;
  opencc_t handle_ = kInvalid;
};

// Built on first use, which C++ makes thread-safe for a local static. The configuration itself is
// opened later, by the first conversion.
OpenCCConverter& S2T() {
  static OpenCCConverter converter(OpenCCConfig("s2t.json"));
  return converter;
}

OpenCCConverter& T2S() {
  static OpenCCConverter converter(OpenCCConfig("t2s.json"));
  return converter;
}

// Only ASCII letters in [from, from + 25] move by `shift`; in a DBCS text a
// second byte may fall into the letter range, so double-byte characters are
// stepped over whole.
AnsiString ShiftLetters(std::string_view s, char from, int shift) {
  AnsiString out(s);
  const int codePage = SystemCodePage();
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    // With 936, the pair 81 61 is skipped as a whole although 61 is the letter "a". A lead byte at
    // the very end has no partner; it falls through and stays as it is, being above the letters.
    if (IsLeadByte(c, codePage) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    if (c >= from && c <= from + 25) out[i] = static_cast<char>(c + shift);
  }
  return out;
}

}  // namespace

int SystemCodePage() {
  // The lock is held during the registry read and std::mutex is not recursive, so code reached
  // from ReadRegistryString must not ask for the system code page.
  std::lock_guard<std::mutex> lock(gCodePageMutex);
#ifdef _WIN32
  // Each library there has its own copy of this cache, which a reset in
  // another one does not reach: a registry file (a test's or a demo's
  // installation, whose code page may change) is asked every time; the file
  // reader keeps its snapshot until the file changes.
  const char* file = std::getenv("ORVANE_REGISTRY");
  if (file != nullptr && *file != '\0') gCodePage = 0;
#endif
  if (gCodePage == 0) {
    AnsiString text =
        ReadRegistryString(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage", "ACP");
    int32_t value = 0;
    // "950" gives 950; an empty text, "0" or "abc" gives kDefaultCodePage. The result is always
    // above zero, so it cannot be taken for the "not read yet" mark.
    gCodePage = TryTextToInt(text, value) && value > 0 ? value : kDefaultCodePage;
  }
  return gCodePage;
}

// The next SystemCodePage call reads the registry again. Texts already rendered by SysText may
// stay, since its cache has the code page in the key.
void ResetSystemCodePageCache() {
  std::lock_guard<std::mutex> lock(gCodePageMutex);
  gCodePage = 0;
}

bool IsAscii(std::string_view s) {
  // The loop variable is unsigned on purpose: with a signed char, bytes from 0x80 up would be
  // negative and pass as ASCII. An empty text counts as ASCII.
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One open descriptor together with its charset names, which ConvertWith needs for messages. It
// must not be copied, since both copies would close the same descriptor.
struct TextCodec::Direction {
  Direction(const char* from, const char* to) : from(from), to(to), cd(OpenDescriptor(from, to)) {}
  ~Direction() { iconv_close(cd); }
  std::string from, to;
  iconv_t cd;
};

// An unknown code page does not raise here, because KeepsAscii turns the failure into false; the
// first conversion raises instead.
TextCodec::TextCodec(int codePage) : codePage_(codePage), asciiSafe_(false), charset_(CharsetOfCodePage(codePage)) {
  asciiSafe_ = KeepsAscii(charset_);
}

// Defined here because deleting a Direction needs its full definition, which only stands above in
// this source.
TextCodec::~TextCodec() = default;

// ASCII text is copied when the charset allows it; otherwise the descriptor is opened on first
// need and kept. `ansi` must not point into `out`, which is cleared before the input is read. When
// this raises, `out` holds the part converted so far. There is no lock, so threads must not share
// a codec without their own.
void TextCodec::ToUtf8(std::string_view ansi, std::string& out) {
  if (asciiSafe_ && IsAscii(ansi)) {
    out.assign(ansi);
    return;
  }
  if (!toUtf8_) toUtf8_ = std::make_unique<Direction>(charset_.c_str(), "UTF-8");
  ConvertWith(toUtf8_->cd, ansi, toUtf8_->from.c_str(), toUtf8_->to.c_str(), false, out);
}

void TextCodec::FromUtf8(std::string_view utf8, std::string& out) {
  if (asciiSafe_ && IsAscii(utf8)) {
    out.assign(utf8);
    return;
  }
  if (!fromUtf8_) fromUtf8_ = std::make_unique<Direction>("UTF-8", charset_.c_str());
  ConvertWith(fromUtf8_->cd, utf8, fromUtf8_->from.c_str(), fromUtf8_->to.c_str(), false, out);
}

std::string TextCodec::ToUtf8(std::string_view ansi) {
  std::string out;
  ToUtf8(ansi, out);
  return out;
}

AnsiString TextCodec::FromUtf8(std::string_view utf8) {
  std::string out;
  FromUtf8(utf8, out);
  return out;
}

// Gives the name iconv knows the code page by; pages without a case of their own become "CP" and
// the number, such as "CP936".
std::string CharsetOfCodePage(int codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    default: return "CP" + std::to_string(codePage);
  }
}

std::string AnsiToUtf8(std::string_view ansi, int codePage) {
  return Convert(ansi, CharsetOfCodePage(codePage).c_str(), "UTF-8", false);
}

AnsiString Utf8ToAnsi(std::string_view utf8, int codePage) {
  return Convert(utf8, "UTF-8", CharsetOfCodePage(codePage).c_str(), false);
}

// The byte order is named in "UTF-16LE" so that iconv writes no byte order mark, which would end
// up as a first character.
std::u16string AnsiToWide(std::string_view ansi, int codePage) {
  return BytesToU16(Convert(ansi, CharsetOfCodePage(codePage).c_str(), "UTF-16LE", false));
}

AnsiString WideToAnsi(std::u16string_view wide, int codePage) {
  return Convert(U16ToBytes(wide), "UTF-16LE", CharsetOfCodePage(codePage).c_str(), false);
}

std::string WideToUtf8(std::u16string_view wide) { return Convert(U16ToBytes(wide), "UTF-16LE", "UTF-8", false); }

// Tries the whole text first and goes character by character only after a failure, so "?" replaces
// just the characters the code page lacks. If iconv has no such charset, each character becomes
// "?".
AnsiString Utf8ToAnsiLossy(std::string_view utf8, int codePage) {
  try {
    return Utf8ToAnsi(utf8, codePage);
  } catch (const ETextConversionError&) {
  }
  AnsiString out;
  size_t i = 0;
  while (i < utf8.size()) {
    // A character is one byte plus the continuation bytes after it; n is at least 1, so broken
    // UTF-8 moves the loop on too.
    size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    try {
      out += Utf8ToAnsi(utf8.substr(i, n), codePage);
    } catch (const ETextConversionError&) {
      out += '?';
    }
    i += n;
  }
  return out;
}

std::u16string Utf8ToWide(std::string_view utf8) { return BytesToU16(Convert(utf8, "UTF-8", "UTF-16LE", false)); }

std::string SimplifiedToTraditional(std::string_view utf8) { return S2T().Convert(utf8); }

std::string TraditionalToSimplified(std::string_view utf8) { return T2S().Convert(utf8); }

// Built-in texts are few and fixed, so each rendering is kept for the process
// lifetime; map nodes never move, which keeps the returned references valid.
// A character the code page lacks becomes "?" rather than failing the caller.
const AnsiString& SysText(std::string_view utf8) {
  static std::mutex mutex;
  static std::map<std::pair<int, std::string>, AnsiString, std::less<>> cache;
  int codePage = SystemCodePage();
  // Taken after SystemCodePage has released its own lock and held while rendering, so a text is
  // converted once per code page. If a conversion raises, nothing is stored and the next call
  // tries again.
  std::lock_guard<std::mutex> lock(mutex);
  auto key = std::make_pair(codePage, std::string(utf8));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string source(utf8);
  // Code page 950 is Big5, a traditional character set, so simplified texts are turned into
  // traditional ones first; otherwise many characters would end as "?".
  if (codePage == 950) source = SimplifiedToTraditional(source);
  AnsiString rendered =
      codePage == 65001 ? source : Convert(source, "UTF-8", CharsetOfCodePage(codePage).c_str(), true);
  return cache.emplace(std::move(key), std::move(rendered)).first->second;
}

// Cuts spaces and control characters, that is bytes up to 0x20, and returns a view into the
// caller's text. The unsigned casts keep bytes from 0x80 up from counting as blanks.
std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string_view TrimView(std::string_view s, std::string_view blanks) {
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // A character outside `blanks` exists at this point, so the search from the end succeeds too.
  // For "--ab-" and "-", first is 2 and the last is 3, giving length 2.
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

AnsiString Trim(std::string_view s) { return AnsiString(TrimView(s)); }

AnsiString TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return AnsiString(s.substr(i));
}

AnsiString TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return AnsiString(s.substr(0, n));
}

AnsiString UpperCase(std::string_view s) { return ShiftLetters(s, 'a', 'A' - 'a'); }

AnsiString LowerCase(std::string_view s) { return ShiftLetters(s, 'A', 'a' - 'A'); }

// Looks at each byte alone, without the double-byte stepping of UpperCase, so it does not depend
// on the system code page.
std::string AsciiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// Equal apart from the case of ASCII letters; other bytes must match exactly.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Returns a byte offset, or npos, also for an empty needle. It advances by whole characters, so a
// match cannot start at a second byte: in the pair B0 41, a search for "A" (41) goes from offset 0
// straight to 2.
size_t FindAnsi(std::string_view hay, std::string_view needle, int codePage) {
  if (hay.empty() || needle.empty() || needle.size() > hay.size()) return std::string_view::npos;
  for (size_t i = 0; i + needle.size() <= hay.size();) {
    if (hay.compare(i, needle.size(), needle) == 0) return i;
    i += (IsLeadByte(static_cast<unsigned char>(hay[i]), codePage) && i + 1 < hay.size()) ? 2 : 1;
  }
  return std::string_view::npos;
}

// Only 936 and 950 are treated as double-byte here; in other code pages, UTF-8 included, callers
// step byte by byte.
bool IsLeadByte(unsigned char c, int codePage) {
  return (codePage == 936 || codePage == 950) && c >= 0x81 && c <= 0xFE;
}

// Judges the byte by itself, so it only means something right after a lead byte: 0x41 is also a
// plain "A".
bool IsTrailByte(unsigned char c, int codePage) {
  if (codePage == 936) return c >= 0x40 && c <= 0xFE && c != 0x7F;
  if (codePage == 950) return (c >= 0x40 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFE);
  return false;
}

// Doubles each quote, so it's becomes 'it''s'. Going byte by byte does not split characters in 936
// or 950, whose second bytes start at 0x40, above the quote at 0x27.
AnsiString QuotedSqlText(std::string_view text) {
  AnsiString out;
  out.reserve(text.size() + 2);
  out += '\'';
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

}  // namespace orv
