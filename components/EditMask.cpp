#include "components/EditMask.h"

#include <QStringList>

namespace orv::components {
namespace {

// Characters that mean something in a Qt mask; as literals they are escaped.
bool IsQtMaskSpecial(QChar c) {
  static const QString kSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!{}[];\\");
  return kSpecial.contains(c);
}

// The fields of the mask: the part before the last two unescaped ';' (the
// save-literals flag and the blank character follow them).
QStringList SplitFields(const QString& mask) {
  QStringList fields;
  QString current;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    const QChar c = mask[i];
    if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
      current += c;
      current += mask[++i];
    } else if (c == QLatin1Char(';')) {
      fields << current;
      current.clear();
    } else {
      current += c;
    }
  }
  fields << current;
  // Only two separators count; earlier ones belong to the mask itself.
  while (fields.size() > 3) {
    fields[0] += QLatin1Char(';') + fields[1];
    fields.removeAt(1);
  }
  return fields;
}

}  // namespace

QString QtInputMask(const QString& mask) {
  if (mask.isEmpty()) return {};
  const QStringList fields = SplitFields(mask);
  const QString& body = fields[0];
  QString out;
  for (qsizetype i = 0; i < body.size(); ++i) {
    const QChar c = body[i];
    switch (c.unicode()) {
      case '\\':
        if (i + 1 < body.size()) {
          const QChar literal = body[++i];
          if (IsQtMaskSpecial(literal)) out += QLatin1Char('\\');
          out += literal;
        }
        break;
      case '!': break;  // blanks of optional positions lead: Qt keeps them in place anyway
      case '<':
        if (i + 1 < body.size() && body[i + 1] == QLatin1Char('>')) {
          out += QLatin1Char('!');
          ++i;
        } else {
          out += QLatin1Char('<');
        }
        break;
      case '>': out += QLatin1Char('>'); break;
      case 'L': out += QLatin1Char('A'); break;
      case 'l': out += QLatin1Char('a'); break;
      case 'A': out += QLatin1Char('N'); break;
      case 'a': out += QLatin1Char('n'); break;
      case 'C': out += QLatin1Char('X'); break;
      case 'c': out += QLatin1Char('x'); break;
      case '0': out += QLatin1Char('9'); break;
      case '9': out += QLatin1Char('0'); break;
      case '#': out += QLatin1Char('#'); break;
      case '_': out += QLatin1Char(' '); break;
      default:
        if (IsQtMaskSpecial(c)) out += QLatin1Char('\\');
        out += c;
        break;
    }
  }
  const QChar blank = fields.size() >= 3 && !fields[2].isEmpty() ? fields[2][0] : QLatin1Char('_');
  out += QLatin1Char(';');
  out += blank;
  return out;
}

}  // namespace orv::components
