#pragma once

#include "f_object.h"

struct MDRIVER;

// A sound output the update thread paces: it waits (sleeping) until the device can take
// another chunk, has the library mix exactly that chunk, and hands it to the device outside
// the library's lock, so the game thread never waits for the device. The library sees each
// kind of output as a driver of its own, which mixes in software.
class f_sound_output : public f_object {
public:
    ~f_sound_output() override;

    // The output the library runs on, or none (another driver, or the library is down).
    static f_sound_output* current();

    // Sleeps until the device can take a chunk. False when the device failed; the caller
    // then backs off for a while before it tries again.
    virtual bool wait_for_room() = 0;
    // Has the library mix one chunk (under its lock) and hands it to the device.
    void update();

    // The driver record the library sees for an output kind; init starts it.
    static MDRIVER make_driver(const char* name, const char* alias, int (*init)());

protected:
    // The library's mixing frequency and the chunk size are set by open.
    f_sound_output() = default;
    // Opens the device for 16-bit stereo at about rate; sets the rate and chunk it got.
    virtual bool open(int rate) = 0;
    // Hands frames of interleaved 16-bit stereo to the device (never while the lock is held).
    virtual void write(const short* frames, int count) = 0;

    int rate_ = 0;
    int chunk_frames_ = 0;

    // Starts the library's software mixer on output (owned from then on); 0 or 1 as a
    // driver's Init.
    static int start(f_sound_output* output);

private:
    static void driver_update();
    static void driver_pause();
    static void driver_exit();
    static int driver_reset();

    short* staged_ = nullptr;
    int staged_frames_ = 0;
};

// The outputs, for the library's driver list: PulseAudio, ALSA's default device, and a silent
// output that takes sound at the real rate.
extern MDRIVER sound_output_pulse;
extern MDRIVER sound_output_alsa;
extern MDRIVER sound_output_silent;
