#pragma once

#include <cairo.h>
#include <cstdint>

#include "package_writer.h"

// The colour key of every keyed picture: its top-left pixel.
constexpr std::uint32_t key_colour = 0xFF00FF;

// True for a colour that becomes magenta once reduced to 15 or 16 bits per pixel
// (red and blue in the top step, green in the lowest 15-bit step).
bool looks_like_key(std::uint32_t rgb);
// Moves such a colour one visible step away from magenta; every other colour is kept.
std::uint32_t away_from_key(std::uint32_t rgb);

// A Cairo drawing surface (ARGB, anti-aliased) that becomes one of the game's pictures.
class canvas {
public:
    canvas(int width, int height);
    ~canvas();
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // An opaque RGB picture; uncovered pixels are black.
    bool opaque_png(byte_buffer& out);
    // A picture drawn with a colour key: pixels covered less than half become the key,
    // the others are laid over the matte colour (the colour their edges fade into).
    // The top-left pixel must be uncovered.
    bool keyed_png(std::uint32_t matte, byte_buffer& out);
    // RGBA with straight alpha (the program's icon).
    bool rgba_png(byte_buffer& out);

private:
    const std::uint32_t* pixels();

    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Drawing helpers shared by the picture families.
void set_colour(cairo_t* cr, std::uint32_t rgb, double alpha = 1.0);
void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r);
// A vertical two-colour gradient from y0 to y1 as the current source.
void vertical_gradient(cairo_t* cr, double y0, double y1, std::uint32_t top, std::uint32_t bottom);
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t);
