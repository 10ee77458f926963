/*
 * Builds PNG bytes in memory for tests. png_picture describes a file's header, palette and
 * transparency along with already-packed rows. make_png_picture fills one with repeatable noise,
 * and encode_png turns it into a file through libpng writing into a string. png_chunk builds
 * single chunks by hand.
 */
#pragma once

// Writes PNG files for tests and benchmarks with libpng's own encoder.

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct png_picture {
    int width = 0;
    int height = 0;
    int colour_type = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    // Rows of packed samples as the file stores them (16-bit samples big-endian).
    std::vector<std::uint8_t> samples;
    std::vector<png_color> palette;
    // tRNS: one alpha per palette entry, or the transparent colour of an RGB or grey file.
    std::vector<std::uint8_t> palette_alpha;
    bool has_transparent_colour = false;
    png_color_16 transparent_colour{};
    // Passed to png_set_compression_level, which takes zlib's levels 0 to 9.
    int compression_level = 6;
};

inline int png_channels(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Palette pictures store one index per pixel.
    default: return 1; // palette
    }
}

inline std::size_t png_row_bytes(const png_picture& p)
{
    // Bits per row are rounded up to whole bytes: 5 RGB pixels at depth 8 give 120 bits, or 15
    // bytes, and 5 grey pixels at depth 1 give 5 bits, or 1 byte.
    return (static_cast<std::size_t>(p.width) * png_channels(p.colour_type) * p.depth + 7) / 8;
}

// A picture of the given kind whose samples come from a fixed pseudo-random sequence.
inline png_picture make_png_picture(int width, int height, int colour_type, int depth, std::uint32_t seed = 1)
{
    png_picture p;
    p.width = width;
    p.height = height;
    p.colour_type = colour_type;
    p.depth = depth;
    p.samples.resize(png_row_bytes(p) * height);
    // Scrambles the seed first, then takes one linear congruential step per byte and keeps the top
    // 8 bits, which vary most.
    std::uint32_t s = seed * 2654435761u + 12345u;
    for (auto& b : p.samples) {
        s = s * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(s >> 24);
    }
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        // Makes one entry per possible index, 2 to the power of depth; at depth 8, i * 7 wraps in
        // the byte cast.
        for (int i = 0; i < (1 << depth); ++i)
            p.palette.push_back(png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                                          static_cast<png_byte>(i * 3)});
    }
    return p;
}

inline std::string encode_png(const png_picture& p)
{
    std::string out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(p.height));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Any libpng error jumps here and yields an empty string instead of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(
        png, &out,
        [](png_structp w, png_bytep data, std::size_t length) {
            static_cast<std::string*>(png_get_io_ptr(w))->append(reinterpret_cast<const char*>(data), length);
        },
        nullptr);
    png_set_compression_level(png, p.compression_level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), p.depth,
                 p.colour_type, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty())
        png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
    if (!p.palette_alpha.empty())
        png_set_tRNS(png, info, p.palette_alpha.data(), static_cast<int>(p.palette_alpha.size()), nullptr);
    if (p.has_transparent_colour)
        png_set_tRNS(png, info, nullptr, 0, &p.transparent_colour);
    png_write_info(png, info);
    std::size_t row_bytes = png_row_bytes(p);
    // The cast drops const only to fit libpng's row pointer type.
    for (int y = 0; y < p.height; ++y)
        rows[y] = const_cast<png_bytep>(p.samples.data() + row_bytes * y);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// One chunk with its length and CRC, for hand-made damaged files.
inline std::string png_chunk(const char* type, const std::string& data)
{
    std::string c;
    std::uint32_t n = static_cast<std::uint32_t>(data.size());
    // The length is 4 bytes, most significant first, and counts the data only, not the type.
    for (int i = 3; i >= 0; --i)
        c += static_cast<char>(n >> (8 * i));
    std::string body = std::string(type, 4) + data;
    c += body;
    // The CRC covers the type and data but not the length, as PNG requires; crc32 seeded with 0 is
    // zlib's standard CRC.
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int i = 3; i >= 0; --i)
        c += static_cast<char>(crc >> (8 * i));
    return c;
}
