/*
 * Moves a cursor over count items seen rows at a time, the cursor's item being top + row. The new
 * pair is worked out in local variables and stored at the end; true means that top changed and the
 * page must be redrawn.
 */
#include "query/list_paging.h"

bool ListPaging::apply(KeyCode key) {
  // Worked in int: with no items, count - 1 must not become 65535 and walk the
  // cursor off the list.
  const int n = count;
  const int r = rows;
  int t = top;
  int w = row;
  bool redraw = false;
  if (n == 0) return false;
  const bool above = w > 0 || t > 0;  // somewhere to go up to
  const bool below = t + w < n - 1;   // somewhere to go down to
  switch (key) {
    case kKeyHome:
      if (!above) break;
      if (t > 0) {
        t = 0;
        redraw = true;
      }
      w = 0;
      break;
    case kKeyUp:
      if (!above) break;
      if (w > 0) {
        --w;
      } else {
        --t;
        redraw = true;
      }
      break;
    case kKeyPgUp:
      if (!above) break;
      if (t > 0) {
        t = t - r < 0 ? 0 : t - r;
        if (t + w > n - 1) w = n - 1 - t;
        redraw = true;
      } else {
        w = 0;
      }
      break;
    case kKeyEnd:
      if (!below) break;
      // With 12 items and five rows, top becomes 7 and row 4, which is item 11.
      if (t + r < n) {
        t = n - r;
        w = r - 1;
        redraw = true;
      } else {
        w = n - 1 - t;
      }
      break;
    case kKeyDown:
      if (!below) break;
      if (w < r - 1) {
        ++w;
      } else {
        ++t;
        redraw = true;
      }
      break;
    case kKeyPgDn:
      if (!below) break;
      if (t + r < n) {
        t += r;
        // With 12 items, five rows, top 5 and row 4, top becomes 10 and row is cut to 1, the last
        // item.
        if (t + w > n - 1) w = n - 1 - t;
        redraw = true;
      } else {
        w = n - 1 - t;
      }
      break;
    default:
      break;
  }
  top = static_cast<int16_t>(t);
  row = static_cast<uint16_t>(w);
  return redraw;
}
