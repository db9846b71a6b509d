// SPDX-License-Identifier: MIT
// Code page 437 as the PC's text mode shows it: the pictures for the control
// codes 01h to 1Fh and 7Fh, ASCII from 20h to 7Eh, and the accented letters,
// box-drawing pieces and symbols from 80h to FFh. Code 00h and FFh (the
// non-breaking space) show as a blank.
#include "util/cp437.h"

namespace quarvel {

namespace {

constexpr std::string_view kGlyphs[256] = {
    // 00h - 0Fh
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    // 10h - 1Fh
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    // 20h - 2Fh
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    // 30h - 3Fh
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    // 40h - 4Fh
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    // 50h - 5Fh
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    // 60h - 6Fh
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    // 70h - 7Fh
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    // 80h - 8Fh
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    // 90h - 9Fh
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    // A0h - AFh
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    // B0h - BFh
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    // C0h - CFh
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    // D0h - DFh
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    // E0h - EFh
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    // F0h - FFh
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// The code point of a glyph of one to three UTF-8 bytes.
constexpr char16_t DecodeGlyph(std::string_view utf8) {
  const unsigned lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return static_cast<char16_t>(lead);
  unsigned point = lead < 0xE0 ? lead & 0x1F : lead & 0x0F;
  for (std::size_t i = 1; i < utf8.size(); ++i) point = (point << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return static_cast<char16_t>(point);
}

struct Utf16Table {
  char16_t units[256];
};

constexpr Utf16Table MakeUtf16Table() {
  Utf16Table table{};
  for (int code = 0; code < 256; ++code) table.units[code] = DecodeGlyph(kGlyphs[code]);
  return table;
}

constexpr Utf16Table kUtf16 = MakeUtf16Table();

}  // namespace

std::string_view Cp437ToUtf8(std::uint8_t code) { return kGlyphs[code]; }

char16_t Cp437ToUtf16(std::uint8_t code) { return kUtf16.units[code]; }

}  // namespace quarvel
