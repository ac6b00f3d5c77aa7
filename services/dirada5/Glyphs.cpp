// The glyphs of DiRadA5.so, drawn as character pictures: one character per
// pixel, one string per row. Every image is 16 x 16; a glyph with several
// images (normal, disabled, pressed, down) is 32 or 64 wide. The bottom-left
// pixel of each glyph is the background, which the buttons leave out.
//
// Colours: the 16 colours of the classic palette, by letter:
//   . background (fuchsia)  k black   w white    s silver   d grey
//   m maroon  r red   g green  l lime  o olive  y yellow
//   n navy    b blue  t teal   c aqua  p purple
#include "services/dirada5/Glyphs.h"

namespace orv::dirada5 {

const std::vector<GlyphArt>& GlyphTable() {
  // 1 OK, 2 cancel, 3 add, 4 clear all (with its disabled look), 5 save,
  // 7 find, 8 open a selection window, 9 date, 10 refresh (the four looks of a
  // speed button: normal, disabled, pressed, down), 45 up, 46 down, 47 delete
  // one, 48 filter.
  static const std::vector<GlyphArt> table = {
      {1,
       {
           "................",
           "................",
           "................",
           ".............g..",
           "............ggg.",
           "...........gggg.",
           "..........gggg..",
           "..g......gggg...",
           ".ggg....gggg....",
           ".gggg..gggg.....",
           "..gggggggg......",
           "...gggggg.......",
           "....gggg........",
           ".....gg.........",
           "................",
           "................",
       }},
      {2,
       {
           "................",
           "................",
           "..rr........rr..",
           "..rrr......rrr..",
           "...rrr....rrr...",
           "....rrr..rrr....",
           ".....rrrrrr.....",
           "......rrrr......",
           "......rrrr......",
           ".....rrrrrr.....",
           "....rrr..rrr....",
           "...rrr....rrr...",
           "..rrr......rrr..",
           "..rr........rr..",
           "................",
           "................",
       }},
      {3,
       {
           "................",
           "................",
           "......kkkk......",
           "......kllk......",
           "......kllk......",
           "......kllk......",
           "..kkkkkllkkkkk..",
           "..kllllllllllk..",
           "..kllllllllllk..",
           "..kkkkkllkkkkk..",
           "......kllk......",
           "......kllk......",
           "......kllk......",
           "......kkkk......",
           "................",
           "................",
       }},
      {4,
       {
           "................................",
           ".kkkkkkkkkk......dddddddddd.....",
           ".kwwwwwwwwk......dwwwwwwwwdw....",
           ".kwnnnnnnwk......dwdddddd.dw....",
           ".kwwwwwwwwk......dw.wwwwwwdw....",
           ".kwnnnnnnwk......dwdddddd.dw....",
           ".kwwwwwwwwk......dw.wwwwwwdw....",
           ".kwnnnnnwwk......dwddddd..dw....",
           ".kwwwwwwrr...rr..dw.wwwwdd.w.dd.",
           ".kwnnnnwwrr.rr...dwdddd..dd.ddww",
           ".kwwwwwwwkrrr....dw.wwww.ddddww.",
           ".kkkkkkkkkrrr....ddddddddddddw..",
           ".........rr.rr....wwwwwwwddwdd..",
           "........rr...rr.........ddww.dd.",
           ".........................ww...ww",
           "................................",
       }},
      {5,
       {
           "................",
           ".nnnnnnnnnnnnnn.",
           ".ntwwwwwwwwwwtn.",
           ".ntwwwwwwwwwwtn.",
           ".ntwwwwwwwwwwtn.",
           ".ntwwwwwwwwwwtn.",
           ".nttttttttttttn.",
           ".nttttttttttttn.",
           ".nttssssssssttn.",
           ".nttsnnsssssttn.",
           ".nttsnnsssssttn.",
           ".nttsnnsssssttn.",
           ".nttssssssssttn.",
           "..nnnnnnnnnnnnn.",
           "................",
           "................",
       }},
      {7,
       {
           "................",
           "....kkkk........",
           "...kwwwwk.......",
           "..kwccwwwk......",
           "..kwcwwwwk......",
           "..kwwwwwwk......",
           "..kwwwwwwk......",
           "...kwwwwk.......",
           "....kkkkkk......",
           ".........kkk....",
           "..........kkk...",
           "...........kkk..",
           "............kk..",
           "................",
           "................",
           "................",
       }},
      {8,
       {
           "................",
           "kkkkkkkkkkkkkk..",
           "knnnnnnnnnnnnk..",
           "knnnnnnnnnwnwk..",
           "kkkkkkkkkkkkkk..",
           "kwwwwwwwwwwwwkd.",
           "kwwwwwwwwwwwwkd.",
           "kwwwwwwwwwwwwkd.",
           "kwkkwwkkwwkkwkd.",
           "kwkkwwkkwwkkwkd.",
           "kwwwwwwwwwwwwkd.",
           "kwwwwwwwwwwwwkd.",
           "kkkkkkkkkkkkkkd.",
           ".dddddddddddddd.",
           "................",
           "................",
       }},
      {9,
       {
           "................",
           "....k....k......",
           ".kkkkkkkkkkkkkk.",
           ".krrrrrrrrrrrrk.",
           ".krrrrrrrrrrrrk.",
           ".kkkkkkkkkkkkkk.",
           ".kwwwwwwwwwwwwk.",
           ".kwnnwnnwnnwnnk.",
           ".kwwwwwwwwwwwwk.",
           ".kwnnwnnwnnwnnk.",
           ".kwwwwwwwwwwwwk.",
           ".kwnnwnnwrrwnnk.",
           ".kwwwwwwwwwwwwk.",
           ".kkkkkkkkkkkkkk.",
           "................",
           "................",
       }},
      {10,
       {
           "................................................................",
           "......gggg............dddd............................tttt......",
           "....gg....gg........dd.wwwdd...........gggg.........tt....tt....",
           "...g........g......d.ww....wd........gg....gg......t........t...",
           "..g..........g....d.w........d......g........g....t..........t..",
           "..g.........ggg...dw........ddd....g..........g...t.........ttt.",
           ".g.........ggggg.d.w.......ddddd...g.........ggg.t.........ttttt",
           ".g..........ggg..dw.........dddw..g.........gggg.t..........ttt.",
           ".ggg.........g...ddd.........dww..g..........ggg.ttt.........t..",
           "ggggg.........g.ddddd.........d...ggg.........g.ttttt.........t.",
           ".ggg..........g..dddww........dw.ggggg.........g.ttt..........t.",
           "..g..........g....dww........d.w..ggg..........g..t..........t..",
           "..g.........g.....dw........d.w....g..........g...t.........t...",
           "...g......gg.......d......dd.w.....g.........g.....t......tt....",
           "....gggggg..........dddddd.ww.......g......gg.......tttttt......",
           ".....................wwwwww..........gggggg.....................",
       }},
      {45,
       {
           "................",
           ".......bb.......",
           "......bbbb......",
           ".....bbbbbb.....",
           "....bbbbbbbb....",
           "...bbbbbbbbbb...",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "................",
           "................",
           "................",
       }},
      {46,
       {
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "......bbbb......",
           "...bbbbbbbbbb...",
           "....bbbbbbbb....",
           ".....bbbbbb.....",
           "......bbbb......",
           ".......bb.......",
           "................",
           "................",
           "................",
           "................",
       }},
      {47,
       {
           "................",
           ".kkkkkkkkkkkk...",
           ".kwwwwwwwwwwk...",
           ".kwddddddddwk...",
           ".kwwwwwwwwwwk...",
           ".knnnnnnnnnnk...",
           ".knwwwwwwwwnk...",
           ".knnnnnnnnnnk...",
           ".kwwwwwwwwwwk...",
           ".kwddddkkkkkkkkk",
           ".kwwwwwkrrrrrrrk",
           ".kkkkkkkrrrrrrrk",
           ".......kkkkkkkkk",
           "................",
           "................",
           "................",
       }},
      {48,
       {
           "................",
           ".kkkkkkkkkkkkkk.",
           ".kyyyyyyyyyyyyk.",
           "..kyyyyyyyyyyk..",
           "...kyyyyyyyyk...",
           "....kyyyyyyk....",
           ".....kyyyyk.....",
           "......kyyk......",
           "......kyyk......",
           "......kyyk......",
           "......kyyk......",
           "......kyyk......",
           ".......kk.......",
           "................",
           "................",
           "................",
       }},
  };
  return table;
}

// LoadBmp calls this for each pixel and stores the result unchanged, so the value must already be
// in the bitmap's format: 0xFF in the top byte, then red, green and blue. For example 'o' gives
// 0xFF808000, which is red 128, green 128, blue 0. Letters are matched by exact case, so 'K' is
// not black. A new letter in a picture needs its own case here.
uint32_t PaletteColour(char letter) {
  switch (letter) {
    // The background is an ordinary opaque colour here; it turns transparent only because the
    // bottom-left pixel of a glyph has it. No other letter may share this value, or the pixels
    // drawn with it would vanish along with the background.
    case '.': return 0xFFFF00FF;
    case 'k': return 0xFF000000;
    case 'w': return 0xFFFFFFFF;
    case 's': return 0xFFC0C0C0;
    case 'd': return 0xFF808080;
    // The dark colours use 0x80 in the channels where their bright partners use 0xFF: 'm' is
    // 0x800000 against 0xFF0000 for 'r', and 'n' is 0x000080 against 0x0000FF for 'b'.
    case 'm': return 0xFF800000;
    case 'r': return 0xFFFF0000;
    case 'g': return 0xFF008000;
    case 'l': return 0xFF00FF00;
    case 'o': return 0xFF808000;
    case 'y': return 0xFFFFFF00;
    case 'n': return 0xFF000080;
    case 'b': return 0xFF0000FF;
    case 't': return 0xFF008080;
    case 'c': return 0xFF00FFFF;
    case 'p': return 0xFF800080;
    // Zero differs from each palette value because its top byte is 0 too; black is 0xFF000000. A
    // caller can therefore tell an unknown letter from a drawn colour. LoadBmp does not test for
    // it, so a mistyped letter in a picture ends up as a zero pixel while the load still reports
    // success.
    default: return 0;
  }
}

// The result points into the static table: the caller must not free it, and may keep it as long as
// the library's statics live. LoadBmp relies on null to turn an unknown number into false before
// it touches the caller's bitmap.
const GlyphArt* FindGlyph(int32_t id) {
  // The loop variable has to be a reference, since the address of a copy would dangle after the
  // return. The scan compares numbers one by one and does not depend on their order; with a
  // duplicate number the earlier entry wins.
  for (const GlyphArt& glyph : GlyphTable())
    if (glyph.id == id) return &glyph;
  // Reached for a number in a gap as well as for one beyond the end: 6 lies between 5 and 7, and
  // 11 to 44 are free, so being no higher than GetMaxBmpID does not mean that a glyph exists.
  return nullptr;
}

}  // namespace orv::dirada5
