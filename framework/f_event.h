#pragma once

// An input, tick or notice as the window system receives it.
struct f_event {
    int type;
    int x;
    int y;
    int data;

    bool operator==(const f_event&) const = default;
};

// Event types.
enum f_event_type : int {
    event_pointer_move = 0,
    event_button_down = 1,
    event_button_up = 2,
    event_pointer_leave = 3,
    event_tick = 4,
    event_key_down = 5,
    event_key_up = 6,
    event_character = 7,
    event_command = 8,
    event_app = 9,
    event_activated = 10,
    event_deactivated = 11,
    event_close = 12,
    event_destroyed = 13,
    event_surfaces_recreated = 14,
    event_focus_offered = 15,
    event_focus_lost = 16,
};

// Key codes of key events.
enum f_key_code : int {
    key_up = 0,
    key_down = 1,
    key_left = 2,
    key_right = 3,
    key_enter = 4,
    key_delete = 5,
    key_backspace = 6,
    key_escape = 7,
};

// Where the display delivers its events: the window system installs itself here.
// Returns false when a handler refuses the default action (only a close request looks).
using f_event_sink = bool (*)(const f_event& event);
void set_event_sink(f_event_sink sink);
bool dispatch_to_sink(const f_event& event);
