// The two glyph sources: the 8x16 table in the program for single bytes and the
// glyph file "DOT" for 16x16 GB2312 characters.
#pragma once
#include <cstdint>

// 16 rows of c; codes 0x80..0xFF have no glyph of their own and give a blank cell.
const uint8_t* ascii_glyph(char c);
// Reads the glyph of code (low byte = first byte) from "DOT" into a buffer that
// the next call overwrites. A glyph is read from the file once and then kept
// for the process; until it was read, every call opens, reads and closes the
// file, and when it cannot be read the buffer keeps its previous glyph.
const uint8_t* hanzi_glyph(uint16_t code);
// Forgets every glyph kept from "DOT": the next reads go to the file again.
void hanzi_glyphs_forget();
// Byte offset of a character's glyph in "DOT" (negative for codes outside the table).
int32_t hanzi_glyph_offset(uint16_t code);

constexpr const char* kGlyphFile = "DOT";
// The size of a whole glyph file: every cell up to the last of row 87.
constexpr int32_t kGlyphFileSize = (87 * 94 - 296) * 32;
