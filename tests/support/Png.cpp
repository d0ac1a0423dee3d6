/*
 * Turns straight-alpha RGBA bytes into a PNG by filling a Cairo image surface with premultiplied
 * pixels and letting Cairo encode it; a bad size or a short buffer is refused before any surface
 * is made.
 */
#include "tests/support/Png.h"

#include <cairo.h>

namespace mf::test {

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows start stride bytes apart, which may exceed width * 4, so each row pointer is worked
        // out afresh.
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // Cairo keeps premultiplied alpha in native-endian words.
            const uint32_t a = p[3];
            // Scales colour by alpha, rounding down: red 200 at alpha 128 is stored as 25600 / 255
            // = 100.
            const uint32_t r = p[0] * a / 255;
            const uint32_t g = p[1] * a / 255;
            const uint32_t b = p[2] * a / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace mf::test
