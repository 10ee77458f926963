#pragma once

#include <cstdint>

#include "f_window.h"

class f_font;

// One line of text in a font and colour, rendered with anti-aliased edges into the window's
// own surface and alpha map. No alignment: callers place the window.
class f_window_text : public f_window {
public:
    static constexpr int max_text = 511;

    f_window_text(f_window* parent, int x, int y, int width, int height, int mode, int transparency);
    ~f_window_text() override;

    void set_font(f_font* font);
    void set_text_colour(std::uint32_t rgb);
    // Keeps at most 511 characters.
    void set_text(const char* text);
    void set_text_format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* text() const { return text_; }
    f_font* font() const { return font_; }
    std::uint32_t text_colour() const { return text_colour_; }

private:
    // Renders the text again; an empty text, no font or no colour leave the old picture.
    void redraw();

    std::uint32_t text_colour_ = 0xFF00FF;
    char text_[max_text + 1] = {};
    f_font* font_ = nullptr;
    std::int16_t* alpha_ = nullptr;
};
