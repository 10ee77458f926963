/*
 * Writes surfaces to PNG files and paints a whole hole into one picture. lab_write_png converts
 * each pixel through the surface's format into 8-bit RGB rows for libpng. lab_render reads the
 * map, loads its sheets, lays the sheet's first block as outside ground across the surface, paints
 * the map over it, optionally copies the rendered ball in, and writes the result with
 * lab_write_png.
 */
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "f_image_png.h"
#include "f_scene_3ds.h"
#include "f_surface.h"
#include "g_3dsprite.h"
#include "g_hole.h"
#include "lab.h"

bool lab_write_png(const std::string& path, f_surface* surface)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on a write error, and the structures and file are released before
    // returning false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface->width()), static_cast<png_uint_32>(surface->height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int pitch;
    const std::uint8_t* pixels = surface->lock(&pitch);
    int bytes = bytes_per_pixel(surface->format());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(surface->width()) * 3);
    for (int y = 0; y < surface->height(); ++y) {
        const std::uint8_t* in = pixels + static_cast<long long>(y) * pitch;
        for (int x = 0; x < surface->width(); ++x) {
            const std::uint8_t* p = in + x * bytes;
            // Two-byte formats read two bytes and any other reads three, low byte first; the value
            // is unmapped to 0xRRGGBB, so 0x5DB443 becomes the bytes 0x5D, 0xB4, 0x43.
            std::uint32_t value = bytes == 2 ? static_cast<std::uint32_t>(p[0] | (p[1] << 8))
                                             : static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            std::uint32_t rgb = unmap_colour_for_format(surface->format(), value);
            row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>(rgb >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(rgb >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>(rgb);
        }
        png_write_row(png, row.data());
    }
    surface->unlock();
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The close result counts, so a failed final flush still reports failure.
    return std::fclose(file) == 0;
}

namespace {

// Keyed copies of block (0, 0) at every cell place of the surface and one cell beyond its edges.
void fill_with_outside_ground(f_surface* target, f_surface* sheet, int size)
{
    int width = target->width(), height = target->height();
    // Rows start two above the surface and run past its bottom, so blocks overlapping the top and
    // bottom edges are drawn too.
    for (int row = -2; row * 53 < height + 2 * block_size; ++row) {
        int Y = 53 * row;
        // Alternate rows shift by 106, chosen by the parity of row + size - 1; the double modulo
        // keeps it non-negative, e.g. row -1 with size 1 gives (-1 % 2 + 2) % 2 = 1, so X0 is 106.
        int X0 = ((row + size - 1) % 2 + 2) % 2 != 0 ? 106 : 0;
        for (int X = X0 - block_size; X < width + block_size; X += block_size) {
            // The block's top-left corner lies 106 rows above the cell's reference point.
            int left = std::max(X, 0), top = std::max(Y - 106, 0);
            int right = std::min(X + block_size, width), bottom = std::min(Y - 106 + block_size, height);
            // Each block is clipped to the surface and its source offset moves by the amount
            // clipped: X = -10 gives left 0 and source column 10.
            if (left < right && top < bottom)
                target->blit_keyed(sheet, left, top, left - X, top - (Y - 106), right - left, bottom - top);
        }
    }
}

} // namespace

// Paints a hole's map surface (and the ball, when asked) into a PNG file.
int lab_render(const std::string& map, const std::string& out, bool with_ball, const int ball[3])
{
    g_hole hole(nullptr, 0, ball_normal);
    int result = hole.read_map(map.c_str());
    if (result != 0) {
        std::printf("error: map %s: result %d %s\n", map.c_str(), result, hole.error_reason());
        return 1;
    }
    result = hole.load_sheets();
    if (result != 0) {
        std::printf("error: tile sheet %s or bases.png: result %d\n", hole.tile_sheet_name(), result);
        return 1;
    }
    f_surface surface(nullptr, hole.geometry().map_width(), hole.geometry().map_height());
    hole.place_ball(hole.start_x(), hole.start_y(), hole.start_z());
    // The ground outside the course under everything: the map's borders leave the corners of
    // the surface bare, which a window in the game never shows but a picture of the whole map does.
    fill_with_outside_ground(&surface, hole.tile_sheet()->surface(), hole.size());
    // Painted after the outside ground so the map covers it wherever it draws.
    hole.paint_map(&surface);
    if (with_ball) {
        lab_ball rendered;
        if (lab_render_ball(hole.aim(), rendered) != 0)
            return 1;
        // sprite_origin gives the sprite's top-left for a world position; only the ball's box
        // within the sprite is copied, and nothing is drawn unless that box lies wholly on the
        // surface.
        g_map_point place = hole.geometry().sprite_origin(ball[0], ball[1], ball[2]);
        int X = place.x + ball_left, Y = place.y + ball_top;
        int w = ball_right - ball_left, h = ball_bottom - ball_top;
        if (X >= 0 && Y >= 0 && X + w <= surface.width() && Y + h <= surface.height())
            surface.blit_keyed(rendered.sprite->image_surface(), X, Y, ball_left, ball_top, w, h);
    }
    if (!lab_write_png(out, &surface)) {
        std::printf("error: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("map: %s\nimage: %s\nsize: %d x %d\ncup: %d,%d\n", map.c_str(), out.c_str(), surface.width(),
                surface.height(), hole.cup_column(), hole.cup_row());
    return 0;
}
