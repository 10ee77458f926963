/*
 * Opens the file, sets up libpng with a setjmp error exit, then converts each row of the locked
 * surface to 8-bit RGB and writes it.
 */
#pragma once

// Writes a surface as an RGB PNG file, so that a person can look at what a test drew.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "f_surface.h"

inline bool write_surface_png(f_surface* surface, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, and the structures and the file are then
    // released and false returned.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    int w = surface->width(), h = surface->height();
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int pitch = 0;
    const std::uint8_t* pixels = surface->lock(&pitch);
    int bytes = bytes_per_pixel(surface->format());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            // Gathers a pixel's bytes least significant first into one value: a 2-byte pixel
            // stored as 0x34, 0x12 gives 0x1234.
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<std::uint32_t>(pixels[y * pitch + x * bytes + i]) << (8 * i);
            std::uint32_t rgb = unmap_colour_for_format(surface->format(), v);
            // Bits 16 to 23 become red, 8 to 15 green and 0 to 7 blue.
            row[x * 3u] = static_cast<std::uint8_t>(rgb >> 16);
            row[x * 3u + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[x * 3u + 2] = static_cast<std::uint8_t>(rgb);
        }
        png_write_row(png, row.data());
    }
    // The surface stays locked from the first row read until the last row is written.
    surface->unlock();
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}
