/*
 * Keeps the open files in a fixed table of host streams and hands out the slot index as the DOS
 * handle. Handle operations find their stream through lookup, and names pass through the drive map
 * first. The streams are opened in binary, so the text rules are applied here byte by byte, and
 * dos_read_line builds on one-byte calls of dos_read.
 */
#include "platform/dos/dos_file.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"

namespace {

constexpr int kMaxFiles = 20;

// A null f marks the slot as free; the other two fields are reset when dos_open takes the slot.
struct OpenFile {
  FILE* f = nullptr;
  bool text = false;
  bool at_ctrl_z = false;
};

OpenFile g_files[kMaxFiles];

OpenFile* lookup(int handle) {
  if (handle < 0 || handle >= kMaxFiles || !g_files[handle].f) return nullptr;
  return &g_files[handle];
}

bool host_path(const char* name, char* out, uint32_t size) { return name && dos_translate_path(name, out, size); }

}  // namespace

int dos_open(const char* name, DosOpenMode mode, bool text) {
  char path[1024];
  if (!host_path(name, path, sizeof path)) return -1;
  const char* how = "rb";
  switch (mode) {
    case kDosRead: how = "rb"; break;
    case kDosWrite: how = "wb"; break;
    case kDosReadWrite: how = "r+b"; break;
    case kDosCreate: how = "w+b"; break;
    case kDosAppend: how = "ab"; break;
  }
  // The lowest free slot is taken: with 0 and 2 open, the next handle is 1. When the table is
  // full, fopen is not reached, so kDosWrite leaves an existing file untouched.
  for (int i = 0; i < kMaxFiles; ++i) {
    if (g_files[i].f) continue;
    FILE* f = std::fopen(path, how);
    if (!f) return -1;
    g_files[i].f = f;
    g_files[i].text = text;
    g_files[i].at_ctrl_z = false;
    return i;
  }
  return -1;
}

bool dos_close(int handle) {
  OpenFile* of = lookup(handle);
  if (!of) return false;
  const bool closed = std::fclose(of->f) == 0;
  // The slot is freed even when fclose reports an error, because the stream is gone either way.
  of->f = nullptr;
  return closed;
}

int32_t dos_read(int handle, void* buffer, uint32_t size) {
  OpenFile* of = lookup(handle);
  if (!of) return -1;
  if (!of->text) return static_cast<int32_t>(std::fread(buffer, 1, size, of->f));
  auto* out = static_cast<unsigned char*>(buffer);
  uint32_t n = 0;
  while (n < size && !of->at_ctrl_z) {
    int c = std::fgetc(of->f);
    if (c == EOF) break;
    if (c == 0x1A) {
      // The mark outlasts this call: later reads return 0, even with bytes behind the Ctrl-Z,
      // until dos_seek clears it.
      of->at_ctrl_z = true;
      break;
    }
    // Only a CR directly before LF is dropped; after a lone CR the byte read ahead is pushed back.
    if (c == '\r') {
      int d = std::fgetc(of->f);
      if (d == '\n') {
        c = '\n';
      } else if (d != EOF) {
        std::ungetc(d, of->f);
      }
    }
    out[n++] = static_cast<unsigned char>(c);
  }
  return static_cast<int32_t>(n);
}

int32_t dos_write(int handle, const void* buffer, uint32_t size) {
  OpenFile* of = lookup(handle);
  if (!of) return -1;
  if (!of->text) return static_cast<int32_t>(std::fwrite(buffer, 1, size, of->f));
  const auto* in = static_cast<const unsigned char*>(buffer);
  for (uint32_t i = 0; i < size; ++i) {
    if (in[i] == '\n' && std::fputc('\r', of->f) == EOF) return -1;
    if (std::fputc(in[i], of->f) == EOF) return -1;
  }
  // Counts the caller's bytes, not the added CRs: "a\n" puts three bytes in the file and returns
  // 2.
  return static_cast<int32_t>(size);
}

bool dos_seek(int handle, int32_t position) {
  OpenFile* of = lookup(handle);
  if (!of || position < 0) return false;
  of->at_ctrl_z = false;
  return std::fseek(of->f, position, SEEK_SET) == 0;
}

bool dos_read_line(int handle, char* out, uint32_t out_size) {
  OpenFile* of = lookup(handle);
  if (!of || out_size == 0) return false;
  uint32_t n = 0;
  bool any = false;
  for (;;) {
    char c;
    if (dos_read(handle, &c, 1) != 1) break;
    any = true;
    if (c == '\n') break;
    // The excess of a long line is read and dropped, so the next call starts on a new line: with
    // out_size 4, "abcdef" gives "abc".
    if (n + 1 < out_size) out[n++] = c;
  }
  out[n] = '\0';
  return any;
}

bool dos_remove(const char* name) {
  char path[1024];
  return host_path(name, path, sizeof path) && std::remove(path) == 0;
}

bool dos_exists(const char* name) {
  char path[1024];
  struct stat st;
  return host_path(name, path, sizeof path) && stat(path, &st) == 0;
}
