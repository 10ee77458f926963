#pragma once

class f_window_text;

// The result of a hole in large letters across the middle of the screen. It asks for the
// score (command 28) by itself after 150 frame-clock calls unless the player is quicker.
class g_banner {
public:
    static constexpr int countdown_start = 150;

    // The message index that names a result: a hole in one first, then the difference to
    // par from three under (65) to five over (73), "Too many strokes" beyond; more than three
    // under par without a hole in one has a name of its own.
    static int result_index(int strokes, int par);

    // Replaces any banner by the text of the index, fading in, and starts the countdown.
    static void show_banner(int index);
    static void remove_banner();

    static f_window_text* banner() { return banner_; }
    static int countdown() { return countdown_; }

private:
    static bool banner_step(void* data, int ticks);

    static f_window_text* banner_;
    static int countdown_;
};
