#pragma once

#include <cstddef>
#include <cstdint>

#include "f_window.h"

class f_font;

// One-line text entry: up to 511 printable characters with a caret, drawn anti-aliased into
// an inner text window that scrolls sideways to keep the caret in view. Takes the focus
// when clicked; edits with the arrow keys, Delete, Backspace and typed characters.
class f_window_edit : public f_window {
public:
    static constexpr int max_text = 511;

    f_window_edit(f_window* parent, int x, int y, int width, int height, int mode, int transparency);
    ~f_window_edit() override;

    void set_state(int state) override;
    bool handle_event(int type, int x, int y, int data, bool& result) override;

    void set_font(f_font* font);
    void set_text_colour(std::uint32_t rgb);
    // The field's colour in states 0 and 1, and in states 2 and 3.
    void set_background_colours(std::uint32_t normal, std::uint32_t highlight);
    // Only lowers the maximum; a longer text is cut to it.
    void set_max_length(int length);
    // Keeps at most 511 characters whatever the maximum length.
    void set_text(const char* text);

    const char* text() const { return text_; }
    int length() const { return length_; }
    int caret() const { return caret_; }
    int max_length() const { return max_length_; }
    bool has_focus() const { return has_focus_; }
    f_window* text_window() const { return text_window_; }

private:
    void fill_background(std::uint32_t rgb);
    void redraw();
    void draw_caret_bar(int x, int line_height);

    f_window* text_window_ = nullptr;
    std::uint32_t text_colour_ = 0xFF00FF;
    std::uint32_t background_ = 0xFF00FF;
    std::uint32_t highlight_ = 0xFF00FF;
    int max_length_ = max_text;
    bool has_focus_ = false;
    int caret_ = 0;
    int length_ = 0;
    std::int32_t widths_[max_text + 1] = {};
    char text_[max_text + 1] = {};
    f_font* font_ = nullptr;
    std::int16_t* alpha_ = nullptr;
    std::size_t alpha_entries_ = 0;
    // How far the text is drawn left of the text window's edge, in pixels.
    int scroll_ = 0;
};
