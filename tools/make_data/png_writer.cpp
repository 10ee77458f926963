/*
 * Encodes packed 8-bit RGB or RGBA pixels as PNG into a byte vector using libpng with a write
 * callback that appends each chunk of output. Any libpng error jumps back to the setjmp, which
 * frees the structures and returns false.
 */
#include "png_writer.h"

#include <csetjmp>
#include <png.h>

namespace {

void append_to_buffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<byte_buffer*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

} // namespace

bool encode_png(const byte_buffer& pixels, int width, int height, int channels, byte_buffer& out)
{
    // For example, a 2 by 3 RGBA image must come with exactly 24 bytes.
    if ((channels != 3 && channels != 4) || width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * height * channels)
        return false;
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // On a libpng error out may already hold part of a stream.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, append_to_buffer, flush_nothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * width * channels);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
