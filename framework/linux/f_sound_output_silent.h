#pragma once

#include <time.h>

#include "f_sound_output.h"

// The output of a machine without sound: it takes sound at the real rate, so the music and
// the effects keep their time (an effect plays as long as it would be heard).
class f_sound_output_silent : public f_sound_output {
public:
    // Sleeps until the chunk after the last one is due.
    bool wait_for_room() override;

    // The library driver's start.
    static int create();

protected:
    bool open(int rate) override;
    void write(const short* frames, int count) override;

private:
    timespec due_{};
};
