#include "tools/print/printer_pdf.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// Where the lines go on a sheet, in points. As a printer changes its pitch for
// narrow or wide paper, the columns are spread over the sheet's width and the
// 66 lines over its height; the type is as large as both allow.
struct Geometry {
  double margin;  // round the text
  double column;  // one column's width
  double pitch;   // one line's height
  double font;    // the type's size
};

constexpr double kMargin = 28.0;         // a little under 10 mm
constexpr double kTypePerColumn = 1.75;  // a two-column Chinese character fills its cells
constexpr double kTypePerPitch = 0.875;  // and leaves room between lines
constexpr double kHeavy = 1.3;
constexpr double kLight = 0.6;

Geometry geometry_for(const PaperSize& paper, int columns) {
  Geometry g;
  g.margin = kMargin;
  g.column = (paper.width - 2 * kMargin) / columns;
  g.pitch = (paper.height - 2 * kMargin) / kModelPageLines;
  g.font = std::min(kTypePerColumn * g.column, kTypePerPitch * g.pitch);
  return g;
}

// The arms of a box-drawing character: left, right, up, down; 0 none, 1 light, 2 heavy.
struct Arms {
  uint8_t left, right, up, down;
};

const std::map<std::string, Arms>& box_arms() {
  static const std::map<std::string, Arms> arms = {
      {u8"─", {1, 1, 0, 0}}, {u8"│", {0, 0, 1, 1}}, {u8"┌", {0, 1, 0, 1}}, {u8"┐", {1, 0, 0, 1}}, {u8"└", {0, 1, 1, 0}},
      {u8"┘", {1, 0, 1, 0}}, {u8"├", {0, 1, 1, 1}}, {u8"┤", {1, 0, 1, 1}}, {u8"┬", {1, 1, 0, 1}}, {u8"┴", {1, 1, 1, 0}},
      {u8"┼", {1, 1, 1, 1}}, {u8"━", {2, 2, 0, 0}}, {u8"┃", {0, 0, 2, 2}}, {u8"┏", {0, 2, 0, 2}}, {u8"┓", {2, 0, 0, 2}},
      {u8"┗", {0, 2, 2, 0}}, {u8"┛", {2, 0, 2, 0}}, {u8"┣", {0, 2, 2, 2}}, {u8"┫", {2, 0, 2, 2}}, {u8"┳", {2, 2, 0, 2}},
      {u8"┻", {2, 2, 2, 0}}, {u8"╋", {2, 2, 2, 2}},
  };
  return arms;
}

double line_pitch(const PrintedLine& line, double pitch) {
  for (const PrintedChar& c : line.chars) {
    if (c.large) return 2 * pitch;
  }
  return pitch;
}

void stroke(cairo_t* cr, double x0, double y0, double x1, double y1, uint8_t weight) {
  cairo_set_line_width(cr, weight == 2 ? kHeavy : kLight);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// The lines of a box-drawing character in its cell: horizontal arms reach the
// cell's edges and vertical arms the line's, so neighbours join.
void draw_box(cairo_t* cr, double x, double width, double top, double pitch, const Arms& a) {
  const double cx = x + width / 2, cy = top + pitch / 2;
  // Half the thickness of the crossing stroke. Arms run past the centre by this much, since flat
  // line ends meeting exactly at the centre would leave a notch in the corner: 0.65 pt for a heavy
  // corner.
  const double hv = (a.up == 2 || a.down == 2 ? kHeavy : kLight) / 2;
  const double hh = (a.left == 2 || a.right == 2 ? kHeavy : kLight) / 2;
  if (a.left) stroke(cr, x, cy, cx + hv, cy, a.left);
  if (a.right) stroke(cr, cx - hv, cy, x + width, cy, a.right);
  if (a.up) stroke(cr, cx, top, cx, cy + hh, a.up);
  if (a.down) stroke(cr, cx, cy - hh, cx, top + pitch, a.down);
}

// One printed line at its top: the text as one Pango line whose glyphs are
// placed on the printer's columns, then the box characters as lines.
void draw_line(cairo_t* cr, PangoLayout* layout, const PrintedLine& line, double top, int page_columns,
               const Geometry& g) {
  const double pitch = line_pitch(line, g.pitch);
  if (line.style == PrintedStyle::rule) {
    stroke(cr, g.margin, top + pitch / 2, g.margin + page_columns * g.column, top + pitch / 2, 1);
  }
  std::string text;
  std::map<size_t, int> columns_at;  // byte offset of a character -> its columns
  PangoAttrList* attrs = pango_attr_list_new();
  int column = 0;
  const auto& arms = box_arms();
  for (const PrintedChar& c : line.chars) {
    for (; column < c.column; ++column) {
      columns_at[text.size()] = 1;
      text += ' ';
    }
    auto box = arms.find(c.text);
    if (box != arms.end()) {
      draw_box(cr, g.margin + c.column * g.column, c.columns * g.column, top, pitch, box->second);
      for (int k = 0; k < c.columns; ++k) {
        columns_at[text.size()] = 1;
        text += ' ';
      }
    } else {
      const size_t start = text.size();
      columns_at[start] = c.columns;
      text += c.text;
      if (c.large) {
        PangoAttribute* size = pango_attr_size_new(static_cast<int>(2 * g.font * PANGO_SCALE));
        size->start_index = static_cast<guint>(start);
        size->end_index = static_cast<guint>(text.size());
        pango_attr_list_insert(attrs, size);
      }
    }
    column = c.column + c.columns;
  }
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  pango_layout_set_attributes(layout, attrs);
  pango_attr_list_unref(attrs);
  if (text.empty()) return;
  PangoLayoutLine* pl = pango_layout_get_line(layout, 0);
  for (GSList* r = pl ? pl->runs : nullptr; r; r = r->next) {
    auto* run = static_cast<PangoGlyphItem*>(r->data);
    PangoGlyphString* glyphs = run->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      PangoGlyphInfo& glyph = glyphs->glyphs[i];
      if (!glyph.attr.is_cluster_start) {
        glyph.geometry.width = 0;
        continue;
      }
      const size_t byte = static_cast<size_t>(run->item->offset + glyphs->log_clusters[i]);
      auto it = columns_at.find(byte);
      if (it == columns_at.end()) continue;
      const int width = static_cast<int>(it->second * g.column * PANGO_SCALE);
      glyph.geometry.x_offset += (width - glyph.geometry.width) / 2;
      glyph.geometry.width = width;
    }
  }
  cairo_move_to(cr, g.margin, top + pitch * 0.8);
  pango_cairo_show_layout_line(cr, pl);
}

}  // namespace

bool paper_from_name(const std::string& name, Paper* paper) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "a4")
    *paper = Paper::a4;
  else if (lower == "letter")
    *paper = Paper::letter;
  else
    return false;
  return true;
}

PaperSize paper_size(Paper paper, int columns) {
  // A4 is 210 x 297 mm, Letter 8.5 x 11 inches; wide printouts lie across.
  const bool across = columns > kModelNarrowColumns;
  const double shorter = paper == Paper::letter ? 612.0 : 595.276;
  const double longer = paper == Paper::letter ? 792.0 : 841.890;
  return across ? PaperSize{longer, shorter} : PaperSize{shorter, longer};
}

bool write_printout_pdf(const Printout& printout, const char* path, Paper paper, std::string* error) {
  const PaperSize sheet = paper_size(paper, printout.columns);
  const Geometry base = geometry_for(sheet, printout.columns);
  cairo_surface_t* surface = cairo_pdf_surface_create(path, sheet.width, sheet.height);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);

  std::vector<PrintedPage> pages = printout.pages;
  if (pages.empty()) pages.emplace_back();  // a printout of nothing is one clean sheet
  for (const PrintedPage& page : pages) {
    // Lines in large type take two; a page that would run over its sheet has
    // its lines closer together, as on a printer set to more lines an inch.
    double units = 0;
    for (const PrintedLine& line : page.lines) units += line_pitch(line, 1);
    Geometry g = base;
    if (units > kModelPageLines) {
      g.pitch = (sheet.height - 2 * g.margin) / units;
      g.font = std::min(kTypePerColumn * g.column, kTypePerPitch * g.pitch);
    }
    PangoFontDescription* font = pango_font_description_from_string(kPrinterFont);
    pango_font_description_set_size(font, static_cast<int>(g.font * PANGO_SCALE));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    cairo_set_source_rgb(cr, 0, 0, 0);
    double top = g.margin;
    for (const PrintedLine& line : page.lines) {
      draw_line(cr, layout, line, top, printout.columns, g);
      top += line_pitch(line, g.pitch);
    }
    cairo_show_page(cr);
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    if (error) *error = cairo_status_to_string(status);
    return false;
  }
  return true;
}

bool spool_to_pdf(const std::string& spool_bytes, const char* path, Paper paper, std::string* error) {
  Printout p = model_printout(reinterpret_cast<const uint8_t*>(spool_bytes.data()), spool_bytes.size());
  return write_printout_pdf(p, path, paper, error);
}
