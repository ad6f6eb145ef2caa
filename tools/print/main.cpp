// storedoc-print SPOOL OUT.pdf: the printer's output of a spool file as a PDF.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/print/printer_pdf.h"

int main(int argc, char** argv) {
  // Asked for, the usage is an answer: on standard output, exit 0.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs("usage: storedoc-print [--paper A4|Letter] SPOOL OUT.pdf\n", stdout);
    return 0;
  }
  Paper paper = Paper::a4;
  if (argc == 5 && std::string(argv[1]) == "--paper") {
    if (!paper_from_name(argv[2], &paper)) {
      std::fprintf(stderr, "storedoc-print: the paper is A4 or Letter, not %s\n", argv[2]);
      return 2;
    }
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) {
    std::fputs("usage: storedoc-print [--paper A4|Letter] SPOOL OUT.pdf\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "storedoc-print: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  if (!spool_to_pdf(bytes, argv[2], paper, &error)) {
    std::fprintf(stderr, "storedoc-print: cannot write %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
