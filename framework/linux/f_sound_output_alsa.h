#pragma once

#include "f_sound_output.h"

struct _snd_pcm;

// Output to ALSA's default device: a short ring of a few periods, one period mixed per update,
// and the thread asleep in the device's poll while the ring is full.
class f_sound_output_alsa : public f_sound_output {
public:
    ~f_sound_output_alsa() override;

    bool wait_for_room() override;

    // The library driver's start.
    static int create();

protected:
    bool open(int rate) override;
    void write(const short* frames, int count) override;

private:
    // Starts the device again after an underrun or a suspend; false when it cannot.
    bool recover(long error);

    _snd_pcm* device_ = nullptr;
};
