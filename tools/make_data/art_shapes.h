#pragma once

#include <cairo.h>
#include <cstdint>

// Small pieces of art that several picture families share.
void draw_golf_ball(cairo_t* cr, double x, double y, double r);
// A flag on its pole, standing in its cup at (x, ground); the pole is height tall.
void draw_flag(cairo_t* cr, double x, double ground, double height, double scale);
// A filled ellipse around (x, y).
void fill_ellipse(cairo_t* cr, double x, double y, double rx, double ry);
// A four-pointed sparkle.
void draw_sparkle(cairo_t* cr, double x, double y, double r, std::uint32_t colour);
