#pragma once

#include <cstdint>

#include "f_object.h"

class f_display_platform;

// Pixel format codes shared by surfaces, images, windows and the display.
enum f_pixel_format : int {
    format_unknown = 0,
    format_rgb555 = 1,  // 15-bit words
    format_rgb565 = 3,  // 16-bit words
    format_bgr24 = 5,   // bytes blue, green, red
    format_rgb24 = 6,   // bytes red, green, blue
    format_bgrx32 = 7,  // bytes blue, green, red, unused
    format_rgbx32 = 8,  // bytes red, green, blue, unused
    format_bgra32 = 9,  // as 7 with alpha
    format_rgba32 = 10, // as 8 with alpha
};

// One pixel of 2, 3 or 4 bytes, lowest address first.
std::uint32_t surface_read_pixel(const std::uint8_t* p, int bytes);
void surface_write_pixel(std::uint8_t* p, int bytes, std::uint32_t value);

// Bytes per pixel of a format code (2 and 4 read as 1 and 3); 0 for unknown codes.
int bytes_per_pixel(int format);
// 0xRRGGBB to a pixel value of format, truncating channels to the format's top bits.
// An unknown format is a fatal error.
std::uint32_t map_colour_for_format(int format, std::uint32_t rgb);
// A pixel value of format back to 0xRRGGBB (low bits of narrow channels are zero).
std::uint32_t unmap_colour_for_format(int format, std::uint32_t pixel);

// Pixel storage: a heap buffer with rows aligned to 64 bytes (whole cache lines, so full-width
// vector kernels never split a store), a colour key, and the copies that need no blending.
class f_surface_platform : public f_object {
public:
    // In the display's current (primary) pixel format.
    f_surface_platform(f_display_platform* display, int width, int height);
    // In an explicit format: 3, 5, 6, 7, 8, 9 or 10; anything else is a fatal error.
    f_surface_platform(f_display_platform* display, int width, int height, int format);
    ~f_surface_platform() override;
    f_surface_platform(const f_surface_platform&) = delete;
    f_surface_platform& operator=(const f_surface_platform&) = delete;

    int format() const { return format_; }
    int width() const { return width_; }
    int height() const { return height_; }
    f_display_platform* display() const { return display_; }

    // Address of the top-left pixel; pitch receives the distance between rows in bytes.
    std::uint8_t* lock(int* pitch);
    void unlock();

    void set_colour_key(std::uint32_t key);
    std::uint32_t colour_key() const { return colour_key_; }

    // Fills the whole surface with its colour key.
    void clear();
    // Copies the whole source to the top-left corner, converting the pixel format.
    void copy_from(f_surface_platform* source);
    // Copies the source rectangle (sx, sy, w, h) to (dx, dy). Like the platform copies it stands
    // for, it does nothing when a rectangle leaves either surface or the pixel widths differ.
    void blit(f_surface_platform* source, int dx, int dy, int sx, int sy, int w, int h);
    // As blit, leaving out source pixels equal to the source's colour key.
    void blit_keyed(f_surface_platform* source, int dx, int dy, int sx, int sy, int w, int h);

    // The pixel format new surfaces take by default: the screen's.
    static int primary_format();
    static void set_primary_format(int format);

protected:
    f_display_platform* display_;
    std::uint8_t* pixels_ = nullptr;
    int width_;
    int height_;
    int pitch_ = 0;
    int format_;
    std::uint32_t colour_key_ = 0;

private:
    void allocate();
    bool blit_rectangles_fit(const f_surface_platform* source, int dx, int dy, int sx, int sy, int w, int h) const;
};
