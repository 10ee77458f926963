#pragma once

#include "f_object.h"

class f_display_platform;
struct MREADER;
struct SAMPLE;

// Effect slots of the sound system.
constexpr int sound_sample_slots = 9;

// The layer over libmikmod: one music module at a time, effect samples in slots, an update
// thread that keeps the output fed, and the switch for all output. The library, the thread,
// the current module and the slots are process-wide; the object only keeps the display that
// owns the boxes of fatal messages.
class f_sound_platform : public f_object {
public:
    // Starts the library and the update thread unless they run already.
    explicit f_sound_platform(f_display_platform* display);
    ~f_sound_platform() override;

    // On enables the output, off disables it (a playing module keeps its place).
    void set_sound(bool on);
    bool sound_on() const;
    // Stops the current module and starts the named one. 0 also when the file is no module
    // the library can play; otherwise the code of the failed open.
    int play_music(const char* name);
    void stop_music();
    // Empties the slot, then fills it with the named WAV file if it loads completely.
    void load_sample(const char* name, int slot);
    bool has_sample(int slot) const;
    // The voice the effect plays on, or -1 when the slot is empty or the sound is off.
    int play_sample(int slot);

    // Ends the update thread and the library; the last step of the game's shut-down.
    static void shut_down();

    // A library reader over the named resource file (the five callbacks); 0 or the code
    // of the failed open, 103 when the reader cannot be made.
    static int open_reader(const char* name, MREADER** reader);
    static void close_reader(MREADER* reader);

    // For tests: the drivers to register (once per process) and the parameter string of
    // the library start, in place of the platform's outputs and the silent driver.
    static void set_driver_setup(void (*register_drivers)(), const char* parameters);
    // For tests and benchmarks: only the registered driver with this alias is started (the
    // first one that works when null).
    static void choose_driver(const char* alias);

protected:
    f_display_platform* display_;
};
