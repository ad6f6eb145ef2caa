// One entry of a list picker or check list, in a doubly linked list in the order
// of adding.
#pragma once
#include <cstdint>
#include <memory>

struct ListItem {
  // The item text cut to the list's width and terminated (width + 2 bytes).
  std::unique_ptr<char[]> text;
  // 0-based position in the order of adding; the items of a list are 0 .. count-1.
  uint16_t number = 0;
  // Ticked in a check list (0 or 1); a list picker leaves it 0.
  uint8_t mark = 0;
  ListItem* next = nullptr;
  ListItem* prev = nullptr;
};
