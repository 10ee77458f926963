/*
 * Renders one line into the window's own keyed surface and alpha map. Each setter stores its value
 * and calls redraw, which clears both, draws the text with the font and repaints.
 */
#include "f_window_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "f_display.h"
#include "f_font.h"
#include "f_surface.h"

f_window_text::f_window_text(f_window* parent, int x, int y, int width, int height, int mode, int transparency)
    : f_window(parent, x, y, width, height, mode, transparency)
{
    create_surface();
    surface()->set_colour_key(display()->map_colour(0xFF00FF));
    surface()->clear();
    // One alpha entry for each pixel of the size the window is created with.
    std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    alpha_ = new std::int16_t[n];
    // Entries beyond 256 only ever lie under colour-key pixels.
    std::memset(alpha_, 0xFF, n * sizeof(std::int16_t));
    set_alpha_map(alpha_);
}

f_window_text::~f_window_text()
{
    set_alpha_map(nullptr);
    delete[] alpha_;
}

void f_window_text::set_font(f_font* font)
{
    if (font == font_)
        return;
    font_ = font;
    redraw();
}

void f_window_text::set_text_colour(std::uint32_t rgb)
{
    if (rgb == text_colour_)
        return;
    text_colour_ = rgb;
    redraw();
}

void f_window_text::set_text(const char* text)
{
    // Copies at most 511 characters and always terminates the text; null stores an empty text.
    std::snprintf(text_, sizeof text_, "%s", text != nullptr ? text : "");
    redraw();
}

void f_window_text::set_text_format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted output is cut at 511 characters in the same way.
    std::vsnprintf(text_, sizeof text_, format, args);
    va_end(args);
    redraw();
}

void f_window_text::redraw()
{
    // A text colour equal to the surface's key colour counts as unset.
    if (text_[0] == 0 || font_ == nullptr || text_colour_ == 0xFF00FF)
        return;
    surface()->clear();
    // The map has one entry per surface pixel; the window may since have been resized.
    std::size_t n = static_cast<std::size_t>(surface()->width()) * static_cast<std::size_t>(surface()->height());
    std::memset(alpha_, 0xFF, n * sizeof(std::int16_t));
    font_->draw_text(surface(), alpha_, 0, 0, text_colour_, text_);
    repaint();
}
