#include "orvane/ui/UiTypes.h"

#include <QGuiApplication>
#include <QPalette>

namespace orv {

namespace {

struct SystemColour {
  int index;
  QPalette::ColorRole role;
  QPalette::ColorGroup group;
  QRgb classic;  // the platform's classic scheme, when no palette exists
};

const SystemColour kSystemColours[] = {
    {0x00, QPalette::Mid, QPalette::Active, qRgb(212, 208, 200)},
    {0x01, QPalette::Shadow, QPalette::Active, qRgb(58, 110, 165)},
    {0x02, QPalette::Highlight, QPalette::Active, qRgb(10, 36, 106)},
    {0x03, QPalette::Mid, QPalette::Inactive, qRgb(128, 128, 128)},
    {0x04, QPalette::Window, QPalette::Active, qRgb(212, 208, 200)},
    {0x05, QPalette::Base, QPalette::Active, qRgb(255, 255, 255)},
    {0x06, QPalette::Shadow, QPalette::Active, qRgb(0, 0, 0)},
    {0x07, QPalette::WindowText, QPalette::Active, qRgb(0, 0, 0)},
    {0x08, QPalette::Text, QPalette::Active, qRgb(0, 0, 0)},
    {0x09, QPalette::HighlightedText, QPalette::Active, qRgb(255, 255, 255)},
    {0x0A, QPalette::Button, QPalette::Active, qRgb(212, 208, 200)},
    {0x0B, QPalette::Button, QPalette::Inactive, qRgb(212, 208, 200)},
    {0x0C, QPalette::Dark, QPalette::Active, qRgb(128, 128, 128)},
    {0x0D, QPalette::Highlight, QPalette::Active, qRgb(10, 36, 106)},
    {0x0E, QPalette::HighlightedText, QPalette::Active, qRgb(255, 255, 255)},
    {0x0F, QPalette::Button, QPalette::Active, qRgb(212, 208, 200)},
    {0x10, QPalette::Dark, QPalette::Active, qRgb(128, 128, 128)},
    {0x11, QPalette::PlaceholderText, QPalette::Active, qRgb(128, 128, 128)},
    {0x12, QPalette::ButtonText, QPalette::Active, qRgb(0, 0, 0)},
    {0x13, QPalette::HighlightedText, QPalette::Inactive, qRgb(212, 208, 200)},
    {0x14, QPalette::Light, QPalette::Active, qRgb(255, 255, 255)},
    {0x15, QPalette::Shadow, QPalette::Active, qRgb(64, 64, 64)},
    {0x16, QPalette::Midlight, QPalette::Active, qRgb(212, 208, 200)},
    {0x17, QPalette::ToolTipText, QPalette::Active, qRgb(0, 0, 0)},
    {0x18, QPalette::ToolTipBase, QPalette::Active, qRgb(255, 255, 225)},
    {0x1A, QPalette::Link, QPalette::Active, qRgb(0, 0, 128)},
    {0x1B, QPalette::Highlight, QPalette::Active, qRgb(166, 202, 240)},
    {0x1C, QPalette::Mid, QPalette::Inactive, qRgb(192, 192, 192)},
    {0x1D, QPalette::Highlight, QPalette::Active, qRgb(49, 106, 197)},
    {0x1E, QPalette::Window, QPalette::Active, qRgb(212, 208, 200)},
};

}  // namespace

QColor ColorToQColor(int color) {
  const unsigned value = static_cast<unsigned>(color);
  if (value & 0x80000000u) {
    const int index = static_cast<int>(value & 0xFFu);
    for (const SystemColour& s : kSystemColours) {
      if (s.index != index) continue;
      // The palette belongs to QGuiApplication, so with no application object, or only a core one,
      // the classic colour is used.
      if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        return QGuiApplication::palette().color(s.group, s.role);
      return QColor(s.classic);
    }
    return QColor(Qt::black);
  }
  if (color == clNone || color == clDefault) return QColor(Qt::transparent);
  // Red is the low byte: clNavy, 0x800000, gives red 0, green 0, blue 128.
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// Alpha is lost, so the round trip is not exact: clNone becomes transparent and comes back as 0,
// the value of clBlack.
int QColorToColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

}  // namespace orv
