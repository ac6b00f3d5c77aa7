/*
 * Converts between code page bytes and Qt strings by way of UTF-8, with a slower piecewise pass
 * for bytes that do not convert as a whole.
 */
#include "ui/QtText.h"

#include "orvane/platform/Text.h"

namespace orv {

QString AnsiToQString(const AnsiString& ansi, int codePage) {
  try {
    return QString::fromStdString(AnsiToUtf8(ansi, codePage));
  } catch (const ETextConversionError&) {
  }
  // Byte by byte: a lead byte with its trail, else the single byte.
  QString out;
  size_t i = 0;
  while (i < ansi.size()) {
    bool done = false;
    // The pair comes first so that a double-byte character is not split. If it fails, the first
    // byte is tried alone and the second gets its own turn; at the last byte the pair is skipped.
    for (size_t n : {size_t{2}, size_t{1}}) {
      if (i + n > ansi.size()) continue;
      try {
        out += QString::fromStdString(AnsiToUtf8(std::string_view(ansi).substr(i, n), codePage));
        i += n;
        done = true;
        break;
      } catch (const ETextConversionError&) {
      }
    }
    if (!done) {
      out += QChar(0xFFFD);
      ++i;
    }
  }
  return out;
}

QString AnsiToQString(const AnsiString& ansi) { return AnsiToQString(ansi, SystemCodePage()); }

AnsiString QStringToAnsi(const QString& text, int codePage) { return Utf8ToAnsiLossy(text.toStdString(), codePage); }

AnsiString QStringToAnsi(const QString& text) { return QStringToAnsi(text, SystemCodePage()); }

}  // namespace orv
