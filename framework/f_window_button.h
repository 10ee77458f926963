#pragma once

#include <cstdint>

#include "f_window.h"

class f_font;
class f_image;
class f_window_image;
class f_window_text;

// A push button: a face picture with five faces stacked vertically (disabled, normal, hover,
// pressed, latched) shifted behind the button's rectangle, and a centred text label. A press
// posts the click message, a release over the pressed button posts the command.
class f_window_button : public f_window {
public:
    enum kind : int {
        kind_plain = 0,
        kind_latching = 1, // stays latched once clicked, until the program releases it
    };

    f_window_button(f_window* parent, int x, int y, int width, int height, int face_mode, int transparency);
    ~f_window_button() override;

    void set_state(int state) override;
    bool handle_event(int type, int x, int y, int data, bool& result) override;

    void set_kind(int kind);
    void set_latched(bool latched);
    void set_command(int command);
    void set_image(f_image* image);
    void set_font(f_font* font);
    void set_text_colour(std::uint32_t rgb);
    // Ignored until the label has a font.
    void set_text(const char* text);
    void set_text_format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The application message every button posts on a press; -1 for none.
    static void set_click_message(int value) { click_message_ = value; }
    static int click_message() { return click_message_; }

    int kind() const { return kind_; }
    bool latched() const { return latched_; }
    int command() const { return command_; }
    bool has_command() const { return has_command_; }
    f_window_image* face() const { return face_; }
    f_window_text* label() const { return label_; }

private:
    void measure();
    void place_label();

    int kind_ = kind_plain;
    bool latched_ = false;
    bool has_command_ = false;
    int command_ = 0;
    f_window_image* face_ = nullptr;
    f_window_text* label_ = nullptr;
    int text_width_ = 0;
    int text_height_ = 0;
    int shift_x_ = 0;
    int shift_y_ = 0;

    static int click_message_;
};
