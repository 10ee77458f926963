/*
 * Implements a one-line text field built from two windows. The field paints its background into
 * its own keyed surface. An inner text window, inset 4 pixels on each side, holds the glyphs and
 * draws them through an alpha map this class owns. Every event or setter that changes the text,
 * caret, font or colours then calls redraw. Redraw measures each character, works out the sideways
 * scroll from the caret, draws the visible glyphs and the caret, and invalidates the text window.
 * Button presses use the widths and scroll that the last redraw left behind.
 */
#include "f_window_edit.h"

#include <cstring>

#include "f_display.h"
#include "f_font.h"
#include "f_message.h"
#include "f_surface.h"

f_window_edit::f_window_edit(f_window* parent, int x, int y, int width, int height, int mode, int transparency)
    : f_window(parent, x, y, width, height, mode, transparency)
{
    std::uint32_t key = display()->map_colour(0xFF00FF);
    create_surface();
    surface()->set_colour_key(key);
    surface()->clear();
    // Inset 4 pixels on each side and as tall as the field; set_font later moves it to centre the
    // line vertically.
    text_window_ = new f_window(this, 4, 0, width - 8, height, mode_alpha_mapped, 0);
    text_window_->create_surface();
    text_window_->surface()->set_colour_key(key);
    text_window_->surface()->clear();
    // Sized from the field's full width and height, so it has at least one entry for each pixel of
    // the narrower text window; redraw resets exactly this many entries.
    alpha_entries_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    alpha_ = new std::int16_t[alpha_entries_];
    for (std::size_t i = 0; i < alpha_entries_; ++i)
        alpha_[i] = 256;
    text_window_->set_alpha_map(alpha_);
    text_window_->set_visible(true);
    set_state(state_normal);
}

f_window_edit::~f_window_edit()
{
    // The window is detached from the map before the map is freed, so it keeps no pointer into
    // freed memory.
    text_window_->set_alpha_map(nullptr);
    delete[] alpha_;
}

void f_window_edit::fill_background(std::uint32_t rgb)
{
    surface()->fill(0, 0, width(), height(), display()->map_colour(rgb));
}

void f_window_edit::set_state(int state)
{
    // Only a real change of state refills and repaints: states from state_hover up get the
    // highlight colour, the rest the normal colour.
    if (state != f_window::state()) {
        fill_background(state >= state_hover ? highlight_ : background_);
        repaint();
    }
    f_window::set_state(state);
}

bool f_window_edit::handle_event(int type, int x, int y, int data, bool& result)
{
    switch (type) {
    case event_focus_offered:
    case event_focus_lost:
        // Offered and lost focus differ only in has_focus_; the redraw shows or hides the caret,
        // and setting result takes the offer.
        has_focus_ = type == event_focus_offered;
        redraw();
        result = true;
        break;
    case event_button_down:
        if (font_ != nullptr) {
            int line_height = 0;
            font_->line_height(&line_height);
            // Only a press within the height of the line moves the caret.
            if (y < line_height) {
                // Characters whose right edge, where the scrolled text shows it, lies left of
                // the pointer.
                int caret = 0, right = -scroll_;
                // With widths 5, 6 and 7, no scroll and x 8, the first right edge 5 lies left of 8
                // and the second, 11, reaches it, so the caret goes to 1, between the first two
                // characters.
                while (caret < length_) {
                    right += widths_[caret];
                    if (right >= x)
                        break;
                    caret += 1;
                }
                caret_ = caret;
                redraw();
            }
        }
        break;
    case event_key_down:
        // Each key edits text_ in place and redraws; a key that would move past either end of the
        // text does nothing.
        if (data == key_left && caret_ > 0) {
            caret_ -= 1;
            redraw();
        } else if (data == key_right && caret_ < length_) {
            caret_ += 1;
            redraw();
        } else if (data == key_delete && caret_ < length_) {
            // length_ - caret_ bytes cover the characters after the deleted one plus the
            // terminating zero.
            std::memmove(text_ + caret_, text_ + caret_ + 1, static_cast<std::size_t>(length_ - caret_));
            length_ -= 1;
            redraw();
        } else if (data == key_backspace && caret_ > 0) {
            // Moves the rest of the text, terminator included, one place left over the character
            // before the caret.
            std::memmove(text_ + caret_ - 1, text_ + caret_, static_cast<std::size_t>(length_ - caret_ + 1));
            length_ -= 1;
            caret_ -= 1;
            redraw();
        }
        break;
    case event_character:
        // Only printable ASCII, and only while below the maximum length, which is at most 511, so
        // text_ always keeps room for its terminator.
        if (length_ < max_length_ && data >= 32 && data <= 126) {
            // Opens a gap at the caret by moving the rest of the text, terminator included, one
            // place right.
            std::memmove(text_ + caret_ + 1, text_ + caret_, static_cast<std::size_t>(length_ - caret_ + 1));
            text_[caret_] = static_cast<char>(data);
            length_ += 1;
            caret_ += 1;
            redraw();
        }
        break;
    default: break;
    }
    return f_window::handle_event(type, x, y, data, result);
}

void f_window_edit::set_font(f_font* font)
{
    if (font == font_)
        return;
    font_ = font;
    int line_height = 0;
    if (font_ != nullptr)
        font_->line_height(&line_height);
    // Centres the text window vertically: a height of 24 and a line of 16 put it at y 4; with no
    // font the line height is 0 and it moves to half the height.
    text_window_->set_geometry(text_window_->x(), (text_window_->height() - line_height) / 2, text_window_->width(),
                               text_window_->height());
    redraw();
}

void f_window_edit::set_text_colour(std::uint32_t rgb)
{
    if (rgb == text_colour_)
        return;
    text_colour_ = rgb;
    redraw();
}

void f_window_edit::set_background_colours(std::uint32_t normal, std::uint32_t highlight)
{
    bool normal_changed = normal != background_;
    bool highlight_changed = highlight != highlight_;
    background_ = normal;
    highlight_ = highlight;
    // Only the colour of the state group the field is in is refilled; the window repaints in any
    // case.
    if (normal_changed && f_window::state() != state_hover)
        fill_background(normal);
    else if (highlight_changed && f_window::state() == state_hover)
        fill_background(highlight);
    repaint();
}

void f_window_edit::set_max_length(int length)
{
    // Clamped to 0..511; a value not below the current maximum changes nothing, so the maximum can
    // only fall.
    if (length > max_text)
        length = max_text;
    if (length < 0)
        length = 0;
    if (length >= max_length_)
        return;
    max_length_ = length;
    if (length_ > length || caret_ > length) {
        // Zeroes text_ from the new limit to its end: a 10-character text cut to 4 keeps
        // text_[0..3], a length of 4 and a caret of at most 4.
        std::memset(text_ + length, 0, static_cast<std::size_t>(max_text + 1 - length));
        if (length_ > length)
            length_ = length;
        if (caret_ > length)
            caret_ = length;
        redraw();
    }
}

void f_window_edit::set_text(const char* text)
{
    // Clearing first keeps text_[511] zero, since strncpy copies at most 511 characters and writes
    // no terminator when it stops there; max_length_ is not applied.
    std::memset(text_, 0, sizeof text_);
    if (text != nullptr)
        std::strncpy(text_, text, max_text);
    length_ = static_cast<int>(std::strlen(text_));
    caret_ = length_;
    redraw();
}

// A bar over the glyph at the caret: solid where no glyph is, and letting the background
// through where the glyph is.
void f_window_edit::draw_caret_bar(int x, int line_height)
{
    f_surface* s = text_window_->surface();
    // A bar that would not fit wholly inside the surface is not drawn at all.
    if (x < 0 || x + 2 > s->width() || line_height > s->height())
        return;
    std::uint32_t colour = display()->map_colour(text_colour_);
    int row = s->width();
    for (int y = 0; y < line_height; ++y)
        for (int i = x; i < x + 2; ++i) {
            // Inverts each entry of the 2-pixel-wide column: 256 becomes 0 and 64 becomes 192.
            std::int16_t& a = alpha_[y * row + i];
            a = static_cast<std::int16_t>(256 - a);
        }
    // fill_alpha would overwrite the entries: only the pixels change here.
    s->fill(x, 0, 2, line_height, colour);
}

void f_window_edit::redraw()
{
    // With no font nothing is drawn and the old picture stays.
    if (font_ == nullptr)
        return;
    f_surface* s = text_window_->surface();
    s->clear();
    // The map keeps the size it was made with, whatever size the field has since taken.
    for (std::size_t i = 0; i < alpha_entries_; ++i)
        alpha_[i] = 256;

    // Each character is measured on its own; sums of these widths give every position below, and
    // handle_event reuses them to place the caret on a click.
    for (int i = 0; i < length_; ++i) {
        char one[2] = {text_[i], 0};
        int w = 0;
        font_->measure(one, &w);
        widths_[i] = w;
    }
    int line_height = 0;
    font_->line_height(&line_height);

    // Scroll so that the caret stays at least 4 pixels inside the right edge.
    int visible = text_window_->width();
    int caret_x = 4;
    for (int i = 0; i < caret_; ++i)
        caret_x += widths_[i];
    // A visible width of 100, widths of 10 and a caret after 12 characters give caret_x 124 and a
    // scroll of 24.
    int scroll = caret_x > visible ? caret_x - visible : 0;
    scroll_ = scroll;

    // The first character whose right edge reaches the scroll position, possibly cut at the left.
    int first = 0, before = 0;
    // Continuing that case: before grows to 10, then 20; the third character's right edge, 30,
    // reaches 24, so first is 2 and pen is -4, and that character is drawn cut by 4 pixels.
    while (first < length_ && before + widths_[first] < scroll) {
        before += widths_[first];
        first += 1;
    }
    F_ASSERT(first <= caret_);
    int pen = before - scroll;

    int i = first;
    // Drawing stops at the first glyph that starts at or past the right edge.
    for (; i < length_ && pen < visible; ++i) {
        char one[2] = {text_[i], 0};
        font_->draw_text(s, alpha_, pen, 0, text_colour_, one);
        if (i == caret_ && has_focus_)
            draw_caret_bar(pen, line_height);
        pen += widths_[i];
    }
    // A caret after the last character is a 2-pixel bar one pixel past the end of the text, drawn
    // through fill_alpha.
    if (caret_ == length_ && has_focus_)
        s->fill_alpha(pen + 1, 0, 2, line_height, display()->map_colour(text_colour_), 0, alpha_);
    text_window_->invalidate(0, 0, text_window_->width(), text_window_->height());
}
