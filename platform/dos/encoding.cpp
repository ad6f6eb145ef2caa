/*
 * Converts whole strings between GB2312 and UTF-8 through iconv. Each call opens its own
 * descriptor and closes it on return, so no conversion state passes from one call to the next. Bad
 * input does not stop a conversion: '?' is put in its place, the rest is still converted, and the
 * result is false.
 */
#include "platform/dos/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace {

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool run(const std::string& in, std::string* out, size_t bad_skip) {
    out->clear();
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    bool ok = true;
    std::string src = in;
    char* inp = src.data();
    size_t inleft = src.size();
    char buffer[256];
    while (inleft > 0) {
      char* outp = buffer;
      size_t outleft = sizeof buffer;
      size_t r = iconv(cd_, &inp, &inleft, &outp, &outleft);
      out->append(buffer, static_cast<size_t>(outp - buffer));
      if (r == static_cast<size_t>(-1)) {
        // The 256-byte buffer is full, but inp and inleft already stand past what was converted,
        // so the next round goes on from there.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: mark the character and step over it.
        ok = false;
        out->push_back('?');
        // A bad_skip of 2 drops a two-byte character, but one byte when the first is ASCII or the
        // last left. 0 measures UTF-8: a rejected F0 9F 98 80 is skipped as 4 bytes and gives one
        // '?'.
        size_t skip = bad_skip;
        if (bad_skip == 0) {
          // UTF-8: skip the lead byte and its continuation bytes.
          skip = 1;
          while (skip < inleft && (static_cast<unsigned char>(inp[skip]) & 0xC0) == 0x80) ++skip;
        } else if (inleft < 2 || !(static_cast<unsigned char>(inp[0]) & 0x80)) {
          skip = 1;
        }
        if (skip > inleft) skip = inleft;
        inp += skip;
        inleft -= skip;
      }
    }
    return ok;
  }

 private:
  iconv_t cd_;
};

}  // namespace

bool gb2312_to_utf8(const std::string& gb, std::string* out) {
  Converter c("UTF-8", "GB2312");
  return c.run(gb, out, 2);
}

bool utf8_to_gb2312(const std::string& utf8, std::string* out) {
  Converter c("GB2312", "UTF-8");
  return c.run(utf8, out, 0);
}
