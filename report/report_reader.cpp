/*
 * Gives access to a text file at any offset while holding one block of it in memory. Offsets count
 * the text after CR LF has become LF, not the bytes on disk, so load_block records where the text
 * of each block starts. Blocks must first be loaded in order, with index_block run on each to
 * collect line starts. After that line_start yields an offset and read_line copies the line found
 * there, while char_at swaps in the block it needs.
 */
#include "report/report_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dos/dos.h"
#include "platform/dos/dos_file.h"
#include "screen/fixed_text.h"
#include "tables/error_code.h"

ReportReader::ReportReader(const char* file_name) { copy_text(file_name_, sizeof file_name_, file_name); }

ReportReader::~ReportReader() {
  if (handle_ >= 0) dos_close(handle_);
}

int16_t ReportReader::reader_open() {
  char path[1024];
  struct stat st;
  if (!dos_exists(file_name_) || !dos_translate_path(file_name_, path, sizeof path) || stat(path, &st) != 0) {
    show_error(kErrTextSearch);
    return 1;
  }
  file_size_ = st.st_size;
  handle_ = dos_open(file_name_, kDosRead, false);
  if (handle_ < 0) {
    show_error(kErrCannotOpenText);
    return 1;
  }
  return 0;
}

int16_t ReportReader::reader_close() {
  // A reader with no open file counts as closed. The handle is forgotten after a failed close too,
  // so the destructor does not try again.
  const bool closed = handle_ < 0 || dos_close(handle_);
  handle_ = -1;
  if (closed) return 0;
  show_error(kErrCannotCloseText);
  return 1;
}

int16_t ReportReader::load_block() {
  if (!block_buffer_) {
    block_buffer_.reset(new (std::nothrow) uint8_t[kReportBlockBytes]);
    if (!block_buffer_) {
      show_error(kErrNoMemory);
      return 1;
    }
  }
  const int64_t from = static_cast<int64_t>(block_) * kReportBlockBytes;
  block_length_ = kReportBlockBytes;
  if (file_size_ < from + kReportBlockBytes)
    block_length_ = static_cast<int32_t>(std::max<int64_t>(file_size_ - from, 0));
  if (!indexed_) {
    // Block starts are learnt in order while the file is indexed.
    int32_t start = 0;
    // The text of a block begins where the one before ended: if block 0 holds B bytes and loses
    // 100 CRs, block 1 starts at B - 100.
    if (block_ > 0 && block_ - 1 < block_starts_.size()) start = block_starts_[block_ - 1] + block_reads_[block_ - 1];
    if (block_starts_.size() <= block_) {
      block_starts_.resize(block_ + 1, 0);
      block_reads_.resize(block_ + 1, 0);
    }
    block_starts_[block_] = start;
  }
  // Text mode as DOS reads it: CR LF becomes LF (a CR at the end of the block
  // looks at the next byte of the file), and a Ctrl-Z ends the text.
  int32_t got = 0;
  bool text_ended = false;
  if (handle_ >= 0 && block_length_ > 0 && dos_seek(handle_, static_cast<int32_t>(from))) {
    uint8_t* const bytes = block_buffer_.get();
    int32_t n = dos_read(handle_, bytes, static_cast<uint32_t>(block_length_));
    if (n < 0) n = 0;
    int32_t end = n;
    if (const void* mark = std::memchr(bytes, kTextEnd, static_cast<size_t>(n))) {
      end = static_cast<int32_t>(static_cast<const uint8_t*>(mark) - bytes);
      text_ended = true;
    }
    // The bytes between two CRs move down as one run.
    for (int32_t i = 0; i < end;) {
      const void* cr = std::memchr(bytes + i, '\r', static_cast<size_t>(end - i));
      const int32_t stop = cr ? static_cast<int32_t>(static_cast<const uint8_t*>(cr) - bytes) : end;
      // got never passes i, so the text shrinks in place; memmove is needed because the two ranges
      // can overlap.
      if (got != i) std::memmove(bytes + got, bytes + i, static_cast<size_t>(stop - i));
      got += stop - i;
      i = stop;
      if (i >= end) break;
      uint8_t next = 0;
      bool have_next = i + 1 < n;
      if (have_next) {
        next = bytes[i + 1];
      } else if (from + n < file_size_) {
        have_next = dos_read(handle_, &next, 1) == 1;
      }
      // Only a CR before an LF is dropped, so A CR LF B becomes three bytes. The LF goes with the
      // next run, or with the next block when the CR ends this one.
      if (!have_next || next != '\n') bytes[got++] = '\r';
      ++i;
    }
  }
  bytes_read_ = got;
  if (block_ < block_reads_.size() && !indexed_) block_reads_[block_] = got;
  block_begin_ = block_ < block_starts_.size() ? block_starts_[block_] : 0;
  block_end_ = block_begin_ + bytes_read_;
  // Ctrl-Z makes this the last block even when more file bytes follow, which stops the forward
  // scan in char_at.
  last_block_ = text_ended || file_size_ <= from + kReportBlockBytes;
  first_block_ = block_ == 0;
  return 0;
}

uint32_t ReportReader::block_of(int32_t offset) const {
  // Finds the first start beyond the offset and steps back one: starts 0, 900, 1790 and offset 900
  // give block 1. Where blocks share a start the last one is taken, as those before it are empty.
  auto it = std::upper_bound(block_starts_.begin(), block_starts_.end(), offset);
  return it == block_starts_.begin() ? 0 : static_cast<uint32_t>(it - block_starts_.begin() - 1);
}

uint8_t ReportReader::char_at(int32_t offset) {
  // The end mark also answers for offsets outside the text, so read_line needs no range check.
  if (offset < 0 || !block_buffer_) return kTextEnd;
  if (offset >= block_end_ || offset < block_begin_) {
    if (indexed_) {
      // The whole file is indexed: go straight to the block that holds it.
      uint32_t block = block_of(offset);
      if (block != block_) {
        block_ = block;
        if (load_block()) return kTextEnd;
      }
    } else {
      while (offset >= block_end_ && !last_block_) {
        ++block_;
        if (load_block()) return kTextEnd;
      }
      while (offset < block_begin_ && !first_block_) {
        --block_;
        if (load_block()) return kTextEnd;
      }
    }
  }
  if (offset >= block_end_ || offset < block_begin_) return kTextEnd;
  return block_buffer_[offset - block_begin_];
}

void ReportReader::read_line(char* buffer, int32_t offset) {
  int n = 0;
  int32_t at = offset;
  while (n < kReportReadLine) {
    uint8_t c = char_at(at);  // brings in the block that holds it
    if (c == '\n' || c == kTextEnd) break;
    if (c == '\t') {
      // A tab becomes eight spaces whatever the column, cut off at the line's width.
      for (int s = 0; s < 8 && n < kReportReadLine; ++s) buffer[n++] = ' ';
      ++at;
      continue;
    }
    // The plain bytes that follow in this block go over in one copy, up to
    // the line's end, the text's end mark, a tab or the block's end.
    const uint8_t* from = block_buffer_.get() + (at - block_begin_);
    // char_at has just returned a plain byte from this block, so the run is at least 1 and the
    // loop moves on.
    size_t run = std::min<size_t>(static_cast<size_t>(block_end_ - at), static_cast<size_t>(kReportReadLine - n));
    for (uint8_t stop : {uint8_t{'\n'}, kTextEnd, uint8_t{'\t'}})
      if (const void* hit = std::memchr(from, stop, run))
        run = static_cast<size_t>(static_cast<const uint8_t*>(hit) - from);
    std::memcpy(buffer + n, from, run);
    n += static_cast<int>(run);
    at += static_cast<int32_t>(run);
  }
  std::memset(buffer + n, ' ', static_cast<size_t>(kReportReadLine - n));
  buffer[kReportReadLine] = '\0';
}

// Must run once per block in file order, or line starts would repeat or stop ascending.
void ReportReader::index_block() {
  if (line_starts_.empty()) line_starts_.push_back(0);
  for (int32_t i = 0; i < bytes_read_; ++i) {
    if (block_buffer_[i] == '\n') line_starts_.push_back(block_begin_ + i + 1);
  }
  if (last_block_) {
    size_t n = line_starts_.size();
    // The last two starts span the last line that ends in LF, with the LF counted: 133 bytes give
    // a limit of 133 / 40 = 3.
    int32_t width = n >= 2 ? line_starts_[n - 1] - line_starts_[n - 2] : 0;
    horizontal_limit_ = static_cast<int16_t>(std::min<int32_t>(width / 40, 0x7FFF));
  }
}

int32_t ReportReader::line_start(int32_t line) const {
  if (line < 0 || line >= line_count()) return -1;  // reads as the end of the text
  return line_starts_[static_cast<size_t>(line)];
}

size_t ReportReader::held_bytes() const {
  // Capacity is counted instead of size, since that is the memory the vectors hold.
  return (block_buffer_ ? static_cast<size_t>(kReportBlockBytes) : 0) + line_starts_.capacity() * sizeof(int32_t) +
         (block_starts_.capacity() + block_reads_.capacity()) * sizeof(int32_t);
}
