#pragma once

// The real game object, started headless and driven by a script: SDL's dummy video driver,
// the silent sound driver, a settings folder of its own and the generated data.gpk (or any
// folder holding a package). Pointer, key and command events go in through the toolkit;
// frame-clock ticks come from a clock that only the script moves, so no real time passes.
// The script reads the game's state, its windows and what it posted.

#include <gtest/gtest.h>
#include <mikmod.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "f_clock_platform.h"
#include "f_display.h"
#include "f_event.h"
#include "f_process_platform.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "f_window.h"
#include "f_window_button.h"
#include "f_window_text.h"
#include "g_game.h"
#include "g_menu.h"

class scripted_game {
public:
    static constexpr int frame_ms = 20;
    static constexpr int settle_ms = 100;

    // Starts the game in data_folder (which holds data.gpk) with its settings in
    // config_home (the XDG_CONFIG_HOME of the run).
    explicit scripted_game(const std::filesystem::path& config_home,
                           const std::filesystem::path& data_folder = BRINDLEMOOR_BUILD_DIR)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        previous_folder_ = std::filesystem::current_path();
        std::filesystem::current_path(data_folder);
        f_sound_platform::set_driver_setup(&register_silent_driver, "");
        set_tick_source(&scripted_game::clock);
        drop_stale_messages();
        drop_packages();
        current_ = this;
        game_ = new g_game;
        // The root window installed the toolkit as the sink; posted events now pass the script first.
        set_event_sink(&scripted_game::record);
    }

    ~scripted_game()
    {
        end();
        set_tick_source(nullptr);
        std::filesystem::current_path(previous_folder_);
        current_ = nullptr;
    }

    scripted_game(const scripted_game&) = delete;
    scripted_game& operator=(const scripted_game&) = delete;

    // Deletes the game object as the entry point does after the message loop (the settings
    // are saved); nothing when it is gone already.
    void end()
    {
        if (game_ == nullptr)
            return;
        delete game_;
        game_ = nullptr;
        drop_stale_messages();
        drop_packages();
    }

    // Delivers what was posted, without letting time pass.
    void deliver()
    {
        int code = 0;
        if (handle_pending_messages(&code)) {
            quit_requested = true;
            quit_code = code;
        }
    }

    // Frame-clock ticks, each after ms milliseconds, with the messages posted before each.
    void tick(int count = 1, int ms = frame_ms)
    {
        for (int i = 0; i < count; ++i) {
            now_ += static_cast<std::uint32_t>(ms);
            deliver();
        }
    }

    // Ticks until nothing animates and every message is delivered; false after limit ticks.
    // The ticks come 100 ms apart, as on a slow machine: animations then take their full
    // time in a few frames.
    bool settle(int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (f_window::running_animations() == 0) {
                std::size_t seen = posted.size();
                deliver();
                if (f_window::running_animations() == 0 && posted.size() == seen)
                    return true;
            }
            tick(1, settle_ms);
        }
        return false;
    }

    static void pointer(int type, int x, int y) { f_window::dispatch({type, x, y, 0}); }

    // Moves the pointer to (x, y), presses and releases there.
    void click_at(int x, int y)
    {
        pointer(event_pointer_move, x, y);
        pointer(event_button_down, x, y);
        pointer(event_button_up, x, y);
        deliver();
    }

    // Clicks the middle of the one button on show with this text.
    void click(const char* text)
    {
        f_window_button* b = button(text);
        ASSERT_NE(b, nullptr) << "no button \"" << text << "\" on show";
        click_at(screen_x(b) + b->width() / 2, screen_y(b) + b->height() / 2);
    }

    void key(int code)
    {
        f_window::dispatch({event_key_down, 0, 0, code});
        f_window::dispatch({event_key_up, 0, 0, code});
        deliver();
    }

    void type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            f_window::dispatch({event_character, 0, 0, static_cast<unsigned char>(*c)});
    }

    // Posts a command as a button does.
    static void post_command(int number) { game_display->post_command(number); }

    static int panel()
    {
        g_menu* menu = g_menu::current();
        return menu != nullptr ? menu->panels().current() : g_menu_panels::none;
    }

    // Commands (or application messages) that reached the toolkit since the last clear.
    std::vector<int> posted_of_type(int type) const
    {
        std::vector<int> values;
        for (const f_event& e : posted)
            if (e.type == type)
                values.push_back(e.data);
        return values;
    }

    // Every window below the root, depth first, parents before children.
    static std::vector<f_window*> windows()
    {
        std::vector<f_window*> all;
        std::function<void(f_window*)> walk = [&](f_window* w) {
            const f_list<f_window>& children = w->children();
            for (f_object_listable* e = children.first(); e != children.end(); e = children.next_of(e)) {
                f_window* c = f_list<f_window>::as_element(e);
                all.push_back(c);
                walk(c);
            }
        };
        if (f_window::root() != nullptr)
            walk(f_window::root());
        return all;
    }

    static int screen_x(const f_window* w)
    {
        int x = 0;
        for (; w != nullptr && w->parent() != nullptr; w = w->parent())
            x += w->x();
        return x;
    }

    static int screen_y(const f_window* w)
    {
        int y = 0;
        for (; w != nullptr && w->parent() != nullptr; w = w->parent())
            y += w->y();
        return y;
    }

    // The transparency the window is drawn with, its ancestors' included.
    static int transparency(const f_window* w)
    {
        if (w == nullptr)
            return 0;
        int p = transparency(w->parent());
        return 256 - (((256 - w->transparency()) * (256 - p)) >> 8);
    }

    // Drawn and not wholly transparent.
    static bool on_show(const f_window* w) { return w->is_shown() && transparency(w) < 256; }

    static const char* text_of(const f_window_button* b) { return b->label()->text(); }

    // Buttons with this text, on show or not.
    static std::vector<f_window_button*> buttons(const char* text)
    {
        std::vector<f_window_button*> found;
        for (f_window* w : windows())
            if (auto* b = dynamic_cast<f_window_button*>(w); b != nullptr && std::strcmp(text_of(b), text) == 0)
                found.push_back(b);
        return found;
    }

    // The one button on show with this text (null when none or several are).
    static f_window_button* button(const char* text)
    {
        f_window_button* found = nullptr;
        for (f_window_button* b : buttons(text)) {
            if (!on_show(b))
                continue;
            if (found != nullptr)
                return nullptr;
            found = b;
        }
        return found;
    }

    // The texts of the buttons and labels on show, in tree order (empty ones left out).
    static std::vector<std::string> texts_on_show()
    {
        std::vector<std::string> texts;
        for (f_window* w : windows()) {
            if (!on_show(w))
                continue;
            const char* text = nullptr;
            if (auto* b = dynamic_cast<f_window_button*>(w))
                text = text_of(b);
            else if (auto* t = dynamic_cast<f_window_text*>(w); t != nullptr && dynamic_cast<f_window_button*>(t->parent()) == nullptr)
                text = t->text();
            if (text != nullptr && text[0] != 0)
                texts.push_back(text);
        }
        return texts;
    }

    std::vector<f_event> posted;
    bool quit_requested = false;
    int quit_code = -1;

private:
    static void register_silent_driver() { MikMod_RegisterDriver(&drv_nos); }
    static std::uint32_t clock() { return now_; }

    static bool record(const f_event& event)
    {
        if (current_ != nullptr && (event.type == event_command || event.type == event_app))
            current_->posted.push_back(event);
        return f_window::dispatch(event);
    }

    // The packages of earlier games in this process: each game finds only its own.
    static void drop_packages()
    {
        f_list<f_resource_package>& providers = resource_providers();
        while (f_resource_package* p = providers.first_element()) {
            providers.remove(p);
            delete p;
        }
    }

    // Messages left over from an earlier game: without a display they are dropped.
    static void drop_stale_messages()
    {
        int code;
        handle_pending_messages(&code);
    }

    g_game* game_ = nullptr;
    std::filesystem::path previous_folder_;
    static inline std::uint32_t now_ = 1000;
    static inline scripted_game* current_ = nullptr;
};
