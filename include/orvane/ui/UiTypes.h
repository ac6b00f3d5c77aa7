// The platform's vocabulary on Qt: colours (system colours included), font
// character sets, font styles, cursors and control styles as named
// enumerations, so that language packages and property paths can set them by
// identifier ("clRed", "GB2312_CHARSET", "[fsBold]", "csDropDownList").
#pragma once

#include <QColor>
#include <QObject>

namespace orv {
Q_NAMESPACE

// A colour: 0x00BBGGRR, or a system colour (high bit set, low byte its index).
enum TColor : int {
  clBlack = 0x000000,
  clMaroon = 0x000080,
  clGreen = 0x008000,
  clOlive = 0x008080,
  clNavy = 0x800000,
  clPurple = 0x800080,
  clTeal = 0x808000,
  clGray = 0x808080,
  clSilver = 0xC0C0C0,
  clRed = 0x0000FF,
  clLime = 0x00FF00,
  clYellow = 0x00FFFF,
  clBlue = 0xFF0000,
  clFuchsia = 0xFF00FF,
  clAqua = 0xFFFF00,
  clWhite = 0xFFFFFF,
  clLtGray = 0xC0C0C0,
  clDkGray = 0x808080,
  // The extended colours of the platform.
  clMoneyGreen = 0xC0DCC0,
  clSkyBlue = 0xF0CAA6,
  clCream = 0xF0FBFF,
  clMedGray = 0xA4A0A0,
  clNone = 0x1FFFFFFF,
  clDefault = 0x20000000,
  clScrollBar = static_cast<int>(0x80000000u),
  clBackground = static_cast<int>(0x80000001u),
  clActiveCaption = static_cast<int>(0x80000002u),
  clInactiveCaption = static_cast<int>(0x80000003u),
  clMenu = static_cast<int>(0x80000004u),
  clWindow = static_cast<int>(0x80000005u),
  clWindowFrame = static_cast<int>(0x80000006u),
  clMenuText = static_cast<int>(0x80000007u),
  clWindowText = static_cast<int>(0x80000008u),
  clCaptionText = static_cast<int>(0x80000009u),
  clActiveBorder = static_cast<int>(0x8000000Au),
  clInactiveBorder = static_cast<int>(0x8000000Bu),
  clAppWorkSpace = static_cast<int>(0x8000000Cu),
  clHighlight = static_cast<int>(0x8000000Du),
  clHighlightText = static_cast<int>(0x8000000Eu),
  clBtnFace = static_cast<int>(0x8000000Fu),
  clBtnShadow = static_cast<int>(0x80000010u),
  clGrayText = static_cast<int>(0x80000011u),
  clBtnText = static_cast<int>(0x80000012u),
  clInactiveCaptionText = static_cast<int>(0x80000013u),
  clBtnHighlight = static_cast<int>(0x80000014u),
  cl3DDkShadow = static_cast<int>(0x80000015u),
  cl3DLight = static_cast<int>(0x80000016u),
  clInfoText = static_cast<int>(0x80000017u),
  clInfoBk = static_cast<int>(0x80000018u),
  clHotLight = static_cast<int>(0x8000001Au),
  clGradientActiveCaption = static_cast<int>(0x8000001Bu),
  clGradientInactiveCaption = static_cast<int>(0x8000001Cu),
  clMenuHighlight = static_cast<int>(0x8000001Du),
  clMenuBar = static_cast<int>(0x8000001Eu),
};
Q_ENUM_NS(TColor)

// A font's character set, as the platform's font model numbers them.
enum TFontCharset : int {
  ANSI_CHARSET = 0,
  DEFAULT_CHARSET = 1,
  SYMBOL_CHARSET = 2,
  SHIFTJIS_CHARSET = 128,
  HANGEUL_CHARSET = 129,
  GB2312_CHARSET = 134,
  CHINESEBIG5_CHARSET = 136,
  OEM_CHARSET = 255,
};
Q_ENUM_NS(TFontCharset)

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TCursor : int {
  crDefault = 0,
  crNone = -1,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeAll = -22,
  crSizeNESW = -6,
  crSizeNS = -7,
  crSizeNWSE = -8,
  crSizeWE = -9,
  crUpArrow = -10,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHSplit = -14,
  crVSplit = -15,
  crMultiDrag = -16,
  crSQLWait = -17,
  crNo = -18,
  crAppStart = -19,
  crHelp = -20,
  crHandPoint = -21,
};
Q_ENUM_NS(TCursor)

// Which profile a user-interface component reads.
enum class TDesignType : int { dtClient, dtServer };
Q_ENUM_NS(TDesignType)

enum TComboBoxStyle : int {
  csDropDown = 0,
  csSimple = 1,
  csDropDownList = 2,
  csOwnerDrawFixed = 3,
  csOwnerDrawVariable = 4,
};
Q_ENUM_NS(TComboBoxStyle)

enum TListBoxStyle : int { lbStandard = 0, lbOwnerDrawFixed = 1, lbOwnerDrawVariable = 2 };
Q_ENUM_NS(TListBoxStyle)

// The colour as RGB; system colours come from the application's palette
// (clBtnFace the button colour, clBtnHighlight its light edge, clBtnShadow
// its dark edge, clWindow the base colour, ...), or from the classic
// defaults when no application exists.
QColor ColorToQColor(int color);
// 0x00BBGGRR of an RGB colour.
int QColorToColor(const QColor& color);

}  // namespace orv

Q_DECLARE_OPERATORS_FOR_FLAGS(orv::TFontStyles)

// Published properties of these types are ints for the meta-object system,
// named with Q_CLASSINFO("enum:<Property>", "<Type>"): Qt keeps every custom
// property type registered by name for the life of the process, and a type
// of an unloaded plug-in would dangle there. The accessors convert.
#define ORV_ENUM_ACCESSORS(Name, Type)                         \
  int Name##Value() const { return static_cast<int>(Name()); } \
  void Set##Name##Value(int value) { Set##Name(static_cast<Type>(value)); }
#define ORV_FLAGS_ACCESSORS(Name, Type)              \
  int Name##Value() const { return Name().toInt(); } \
  void Set##Name##Value(int value) { Set##Name(Type::fromInt(value)); }
