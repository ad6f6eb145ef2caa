// A printout as a PDF: one PDF page per printed page, the text as real text in
// a Chinese font (selectable and searchable), box-drawing characters drawn as
// lines that join from cell to cell and from line to line, rules as rules.
#pragma once
#include <string>

#include "tools/print/printer_model.h"

// The font family: a Debian package's Chinese monospaced font.
constexpr const char* kPrinterFont = "WenQuanYi Zen Hei Mono";

// The paper: A4, or Letter where that is what the printer holds. Printouts of
// 80 columns go on a sheet upright, wider ones on a sheet lying across.
enum class Paper { a4, letter };
struct PaperSize {
  double width, height;  // points
};
PaperSize paper_size(Paper paper, int columns);
// The setting's word for a paper ("A4", "Letter", either case); false for another.
bool paper_from_name(const std::string& name, Paper* paper);

// false with the reason in error when the PDF cannot be written.
bool write_printout_pdf(const Printout& printout, const char* path, Paper paper, std::string* error);
// The spool bytes straight to a PDF.
bool spool_to_pdf(const std::string& spool_bytes, const char* path, Paper paper, std::string* error);
