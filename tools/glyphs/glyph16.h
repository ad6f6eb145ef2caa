// A 16x16 bitmap as the glyph file keeps it: 16 rows from the top, bit 15 of a
// row the leftmost pixel (written as the left byte, then the right byte).
#pragma once
#include <array>
#include <cstdint>

using Glyph16 = std::array<uint16_t, 16>;
