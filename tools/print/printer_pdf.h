// A printout as a PDF: one PDF page per printed page, the text as real text in
// a Chinese font (selectable and searchable), box-drawing characters drawn as
// lines that join from cell to cell and from line to line, rules as rules.
#pragma once
#include <string>

#include "tools/print/printer_model.h"

// The font family: a Debian package's Chinese monospaced font.
constexpr const char* kPrinterFont = "WenQuanYi Zen Hei Mono";

// false with the reason in error when the PDF cannot be written.
bool write_printout_pdf(const Printout& printout, const char* path, std::string* error);
// The spool bytes straight to a PDF.
bool spool_to_pdf(const std::string& spool_bytes, const char* path, std::string* error);
