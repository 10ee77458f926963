/*
 * Builds a push or latching button from two children: an image five button-heights tall with one
 * face per state plus a latched face, and a text label above it. set_state slides the image so
 * only the chosen face lies inside the button and shifts the label a pixel when pressed.
 * handle_event posts the click message on a press and the command on a release that ends a press
 * made on the button. Font and text changes measure the label again and centre it anew.
 */
#include "f_window_button.h"

#include <cstdarg>
#include <cstdio>

#include "f_display.h"
#include "f_font.h"
#include "f_message.h"
#include "f_window_image.h"
#include "f_window_text.h"

// -1 means no message is posted on a press.
int f_window_button::click_message_ = -1;

f_window_button::f_window_button(f_window* parent, int x, int y, int width, int height, int face_mode,
                                 int transparency)
    : f_window(parent, x, y, width, height, mode_opaque, transparency)
{
    // Both children stay disabled, so the pointer passes through them to the button.
    face_ = new f_window_image(this, 0, 0, width, 5 * height, face_mode, 0);
    label_ = new f_window_text(this, 0, 0, width, height, mode_alpha_mapped, 0);
    face_->set_visible(true);
    label_->set_visible(true);
    // The base constructor left the state disabled, so this call differs from it and picks the
    // first face.
    set_state(state_normal);
}

f_window_button::~f_window_button() = default;

void f_window_button::set_state(int state)
{
    if (state != f_window::state()) {
        // Face rows follow the state values, 0 disabled, 1 normal, 2 hover, 3 pressed, and row 4
        // is used when latched or while a latching button is pressed; with height 20, hover places
        // the image at y -40.
        int face = state;
        int shift = state == state_pressed ? 1 : 0;
        if ((kind_ == kind_latching && state == state_pressed) || latched_) {
            face = 4;
            shift = 1;
        }
        shift_x_ = shift;
        shift_y_ = shift;
        place_label();
        // Only the chosen face lies inside the button's rectangle.
        face_->set_geometry(0, -face * height(), width(), 5 * height());
    }
    f_window::set_state(state);
}

bool f_window_button::handle_event(int type, int x, int y, int data, bool& result)
{
    if (type == event_button_down && click_message_ != -1)
        display()->post_app(click_message_);
    // Still pressed means the press began here and the pointer is over the button.
    if (type == event_button_up && f_window::state() == state_pressed && has_command_) {
        // A latching button latches on a completed click; only set_latched releases it.
        if (kind_ == kind_latching)
            latched_ = true;
        display()->post_command(command_);
    }
    return f_window::handle_event(type, x, y, data, result);
}

void f_window_button::set_kind(int kind)
{
    if (kind == kind_)
        return;
    kind_ = kind;
    place_label();
    repaint();
}

void f_window_button::set_latched(bool latched)
{
    if (kind_ != kind_latching || latched == latched_)
        return;
    latched_ = latched;
    int previous = f_window::state();
    // set_state only picks a face on a change, so the state steps through pressed and back to show
    // the new latch.
    set_state(state_pressed);
    set_state(previous);
}

void f_window_button::set_command(int command)
{
    command_ = command;
    has_command_ = true;
}

void f_window_button::set_image(f_image* image)
{
    F_ASSERT(face_ != nullptr);
    face_->set_image(image);
}

void f_window_button::set_font(f_font* font)
{
    F_ASSERT(label_ != nullptr);
    if (font == label_->font())
        return;
    label_->set_font(font);
    measure();
    place_label();
    repaint();
}

void f_window_button::set_text_colour(std::uint32_t rgb)
{
    F_ASSERT(label_ != nullptr);
    label_->set_text_colour(rgb);
}

void f_window_button::set_text(const char* text)
{
    F_ASSERT(label_ != nullptr);
    // Without a font the text is ignored, since it could not be measured.
    if (label_->font() == nullptr)
        return;
    label_->set_text(text);
    measure();
    place_label();
    repaint();
}

void f_window_button::set_text_format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Text longer than 511 characters is cut off.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    set_text(text);
}

void f_window_button::measure()
{
    F_ASSERT(label_ != nullptr);
    f_font* font = label_->font();
    if (font == nullptr)
        return;
    font->measure(label_->text(), &text_width_);
    font->line_height(&text_height_);
}

// Centred, 10 pixels further right on a latching button (room for its mark), and moved by
// the pressed shift.
void f_window_button::place_label()
{
    // For width 100, text 40 wide, latching and pressed: 30 + 10 + 1 = 41.
    int x = (width() - text_width_) / 2 + (kind_ == kind_latching ? 10 : 0) + shift_x_;
    int y = (height() - text_height_) / 2 + shift_y_;
    label_->set_geometry(x, y, text_width_, text_height_);
}
