// The glyph file built from GNU Unifont: its layout, the widened 8-wide symbols
// and the cells drawn by us.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/screen_text.h"

namespace {

using Rows = std::array<uint16_t, 16>;  // bit 15 = leftmost pixel

constexpr const char* kUnifontHex = "/usr/share/unifont/unifont.hex";

class GlyphDotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dot_ = read_file_bytes(built_dot_path());
    ASSERT_FALSE(dot_.empty()) << built_dot_path() << " missing: build the dot_file target";
  }

  Rows at(size_t offset) const {
    Rows rows{};
    for (int r = 0; r < 16 && offset + 32 <= dot_.size(); ++r)
      rows[r] = static_cast<uint16_t>(dot_[offset + 2 * r] << 8 | dot_[offset + 2 * r + 1]);
    return rows;
  }

  // Glyph of the cell with bytes first, second, placed as the program reads it.
  Rows cell(int first, int second) const {
    int row = first - 0xA0, column = second - 0xA0;
    int slot = (row - 1) * 94 + (column - 1) - (row >= 16 ? 296 : 0);
    return at(static_cast<size_t>(slot) * 32);
  }

  std::vector<uint8_t> dot_;
};

// The 16-wide glyph of code point cp as unifont.hex lists it.
Rows unifont_glyph(const std::string& cp) {
  std::ifstream in(kUnifontHex);
  std::string line;
  Rows rows{};
  while (std::getline(in, line)) {
    if (line.rfind(cp + ":", 0) != 0) continue;
    std::string hex = line.substr(cp.size() + 1);
    if (hex.size() != 64) break;
    for (int r = 0; r < 16; ++r) rows[r] = static_cast<uint16_t>(std::stoul(hex.substr(4 * r, 4), nullptr, 16));
    break;
  }
  return rows;
}

bool blank(const Rows& g) {
  for (uint16_t r : g)
    if (r != 0) return false;
  return true;
}

int ink(const Rows& g) {
  int n = 0;
  for (uint16_t r : g) n += std::popcount(r);
  return n;
}

Rows turn_clockwise(const Rows& g) {
  Rows out{};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      if (g[15 - c] & (0x8000 >> r)) out[r] |= static_cast<uint16_t>(0x8000 >> c);
  return out;
}

TEST_F(GlyphDotTest, EndsAfterTheLastCharacterRow) {
  // Row 87 is the last row GB2312 fills: slot (87-1)*94 + 93 - 296 = 7881.
  EXPECT_EQ(7882u * 32, dot_.size());
}

TEST_F(GlyphDotTest, CharactersSitWhereTheProgramReadsThem) {
  struct Case {
    size_t offset;
    int first, second;
    const char* code_point;
  };
  const Case cases[] = {
      {35648, 0xB0, 0xA1, "554A"},   // 啊, the first character
      {252192, 0xF7, 0xFE, "9F44"},  // 齄, the last character, the file's last glyph
      {7040, 0xA3, 0xC1, "FF21"},    // full-width Ａ in the symbol rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_point);
    Rows expected = unifont_glyph(c.code_point);
    ASSERT_FALSE(blank(expected)) << "no 16-wide glyph in " << kUnifontHex;
    EXPECT_EQ(expected, at(c.offset));
    EXPECT_EQ(expected, cell(c.first, c.second));
  }
}

TEST_F(GlyphDotTest, BoxLinesJoinAcrossCellsAndStayCentred) {
  Rows heavy_horizontal = cell(0xA9, 0xA5);  // ━
  for (int r = 0; r < 16; ++r) EXPECT_EQ(r == 7 || r == 8 ? 0xFFFF : 0, heavy_horizontal[r]) << "row " << r;

  Rows heavy_vertical = cell(0xA9, 0xA7);  // ┃
  for (int r = 0; r < 16; ++r) EXPECT_EQ(0x0180, heavy_vertical[r]) << "row " << r;

  Rows corner = cell(0xA9, 0xB3);  // ┏: from the centre to the right edge and down
  EXPECT_EQ(0, corner[0]);
  EXPECT_EQ(0x01FF, corner[7]);
  EXPECT_EQ(0x01FF, corner[8]);
  EXPECT_EQ(0x0180, corner[15]);

  Rows dashes = cell(0xA9, 0xA8);  // ┄ keeps its dash rhythm over the full width
  EXPECT_EQ(0xF3CF, dashes[7]);
}

TEST_F(GlyphDotTest, NarrowSymbolsAreCentred) {
  const std::pair<int, const char*> symbols[] = {{0xF1, u8"●"}, {0xEF, u8"★"}, {0xAC, u8"‖"}};
  for (const auto& [second, name] : symbols) {
    SCOPED_TRACE(name);
    Rows g = cell(0xA1, second);
    uint16_t columns = 0;
    for (uint16_t r : g) columns |= r;
    ASSERT_NE(0, columns);
    int left = std::countl_zero(columns), right = std::countr_zero(columns);
    EXPECT_LE(std::abs(left - right), 1) << "left margin " << left << ", right margin " << right;
  }
}

TEST_F(GlyphDotTest, DrawnCellsFormATurningArrowAndATick) {
  Rows up = cell(0xA6, 0xB9), right = cell(0xA6, 0xBC), down = cell(0xA6, 0xBA), left = cell(0xA6, 0xBB);
  ASSERT_FALSE(blank(right));
  EXPECT_EQ(right, turn_clockwise(up));
  EXPECT_EQ(down, turn_clockwise(right));
  EXPECT_EQ(left, turn_clockwise(down));
  // As the row pointer it points right: the rightmost ink is the tip at the middle rows.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(r == 7 || r == 8, (right[r] & 0x0003) != 0) << "row " << r;

  Rows tick = cell(0xA5, 0xFA);
  EXPECT_GT(ink(tick), 20);
  EXPECT_TRUE(blank(cell(0xA6, 0xBD))) << "an empty cell beside the arrows stays empty";
}

}  // namespace
