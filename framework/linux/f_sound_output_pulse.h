#pragma once

#include "f_sound_output.h"

struct pa_simple;

// Output to the PulseAudio server: a stream that asks for a small latency, fed a few
// milliseconds ahead of what the server reports it still has to play.
class f_sound_output_pulse : public f_sound_output {
public:
    ~f_sound_output_pulse() override;

    // Sleeps while the server holds more than the lead.
    bool wait_for_room() override;

    // The library driver's start.
    static int create();

protected:
    bool open(int rate) override;
    void write(const short* frames, int count) override;

private:
    pa_simple* stream_ = nullptr;
};
