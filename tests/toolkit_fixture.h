#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "f_clock_platform.h"
#include "f_dirty_list.h"
#include "f_display.h"
#include "f_event.h"
#include "f_process_platform.h"
#include "f_surface.h"
#include "f_window.h"

// A display that records what the toolkit presents instead of showing it.
class recording_display : public f_display {
public:
    struct rect {
        int x, y, width, height;
    };

    recording_display(int width, int height) : f_display("toolkit test", width, height) { show(); }

    void present(int x, int y, int width, int height) override { presented.push_back({x, y, width, height}); }

    std::vector<rect> presented;
};

// What a window's callback saw.
struct seen_event {
    f_window* window;
    int type, x, y, data;
};

// The toolkit on a small display, driven through dispatch with a fixed clock.
class toolkit_test : public ::testing::Test {
protected:
    static inline std::vector<seen_event> seen;
    static inline std::vector<f_window*> accepting_focus;
    static inline std::vector<f_event> recorded;

    static std::uint32_t fixed_clock() { return 1000; }

    static bool watch(f_window* window, int type, int x, int y, int data)
    {
        seen.push_back({window, type, x, y, data});
        if (type == event_focus_offered) {
            for (f_window* w : accepting_focus)
                if (w == window)
                    return true;
            return false;
        }
        return true;
    }

    static bool record(const f_event& event)
    {
        recorded.push_back(event);
        return true;
    }

    void SetUp() override
    {
        seen.clear();
        accepting_focus.clear();
        set_tick_source(&toolkit_test::fixed_clock);
        display = new recording_display(width, height);
        take_posted();
        root = new f_window(display);
        root->set_callback(&toolkit_test::watch);
        f_window::set_input_enabled(true);
    }

    void TearDown() override
    {
        delete root;
        take_posted();
        delete display;
        set_tick_source(nullptr);
    }

    // A shown, enabled child that reports to watch.
    f_window* child(f_window* parent, int x, int y, int w, int h)
    {
        f_window* c = new f_window(parent, x, y, w, h, mode_opaque, 0);
        c->set_state(state_normal);
        c->set_visible(true);
        c->set_callback(&toolkit_test::watch);
        return c;
    }

    static bool send(int type, int x = 0, int y = 0, int data = 0) { return f_window::dispatch({type, x, y, data}); }
    static void tick(int ms = 20) { send(event_tick, 0, 0, ms); }

    // Commands and application messages posted since the last call, as the message loop
    // delivers them (without passing them on to the windows).
    static std::vector<f_event> take_posted()
    {
        recorded.clear();
        set_event_sink(&toolkit_test::record);
        int code;
        handle_pending_messages(&code);
        set_event_sink(&f_window::dispatch);
        std::vector<f_event> posted;
        for (auto& e : recorded)
            if (e.type == event_command || e.type == event_app)
                posted.push_back(e);
        return posted;
    }

    // Types the given window's callback saw, in order.
    static std::vector<int> types_seen_by(f_window* w)
    {
        std::vector<int> types;
        for (auto& s : seen)
            if (s.window == w)
                types.push_back(s.type);
        return types;
    }

    int width = 160;
    int height = 120;
    recording_display* display = nullptr;
    f_window* root = nullptr;
};
