// Screenshots as paletted PNG: the 16 default colours, 4 bits per pixel, written
// straight from the palette indexes so they are exact and deterministic.
#include <png.h>

#include <cstring>
#include <vector>

#include "platform/dos/private_file.h"
#include "platform/host/host.h"
#include "platform/vga/vga.h"

namespace {

constexpr int kColours = 16;

// libpng's simplified API frees its state on every path, success or not.
class PngImage {
 public:
  PngImage() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* get() { return &image_; }

 private:
  png_image image_;
};

void default_colormap(uint8_t* rgb) {
  for (int i = 0; i < kColours; ++i) {
    const uint32_t c = vga_palette_rgb(i);
    rgb[i * 3 + 0] = static_cast<uint8_t>(c >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(c);
  }
}

}  // namespace

bool host_write_png(const char* path, const uint8_t* indexes, int width, int height) {
  if (!path || !indexes || width <= 0 || height <= 0) return false;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    if (indexes[i] >= kColours) return false;
  }
  uint8_t colormap[kColours * 3];
  default_colormap(colormap);
  PngImage png;
  png_image* image = png.get();
  image->width = static_cast<png_uint_32>(width);
  image->height = static_cast<png_uint_32>(height);
  image->format = PNG_FORMAT_RGB_COLORMAP;
  image->colormap_entries = kColours;
  // A picture of the screen shows the installation's data: the tables' mode.
  if (!private_file_prepare(path)) return false;
  return png_image_write_to_file(image, path, 0, indexes, width, colormap) != 0;
}

bool host_read_png(const char* path, std::vector<uint8_t>* indexes, int* width, int* height) {
  if (!path || !indexes || !width || !height) return false;
  PngImage png;
  png_image* image = png.get();
  if (!png_image_begin_read_from_file(image, path)) return false;
  // Read as RGB and map back to the palette: the result does not depend on how the
  // file orders its palette, and a colour outside the 16 is an error.
  image->format = PNG_FORMAT_RGB;
  const size_t w = image->width, h = image->height;
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(*image));
  if (!png_image_finish_read(image, nullptr, rgb.data(), 0, nullptr)) return false;
  std::vector<uint8_t> out(w * h);
  for (size_t i = 0; i < w * h; ++i) {
    const uint32_t c = (uint32_t{rgb[i * 3]} << 16) | (uint32_t{rgb[i * 3 + 1]} << 8) | rgb[i * 3 + 2];
    int found = -1;
    for (int k = 0; k < kColours; ++k) {
      if (vga_palette_rgb(k) == c) {
        found = k;
        break;
      }
    }
    if (found < 0) return false;
    out[i] = static_cast<uint8_t>(found);
  }
  indexes->swap(out);
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}
