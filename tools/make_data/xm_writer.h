#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package_writer.h"

// A music module in the extended tracker format, as the writer stores it: an order of
// patterns, each a grid of cells (rows x channels), and instruments of one sample each.
namespace xm {

constexpr int max_channels = 32;
constexpr int max_rows = 256;
constexpr int max_order = 256;
constexpr int max_envelope_points = 12;
constexpr int max_volume = 64;
// Notes 1..96 run from C-0 to B-7 (49 is C-4); 97 releases the note.
constexpr int note_off = 97;
constexpr int highest_note = 96;
// The note whose pitch a sample's relative note and finetune are measured from.
constexpr int middle_note = 49;
// Effect letters as numbers (0-9, then A = 10 ...).
constexpr int effect_tone_portamento = 0x03;
constexpr int fastest_portamento = 0xFF;
constexpr int effect_position_jump = 0x0B;
// Volume-column values that set the volume are this plus 0..64.
constexpr int volume_column_set = 0x10;

struct cell {
    int note = 0;       // 0: none
    int instrument = 0; // 0: none, else 1-based
    int volume = 0;     // volume column byte, 0: none
    int effect = 0;
    int parameter = 0;
    bool empty() const { return note == 0 && instrument == 0 && volume == 0 && effect == 0 && parameter == 0; }
};

struct pattern {
    int rows = 64;
    std::vector<cell> cells; // row-major, rows x channels
};

// Ticks on the x axis, 0..64 on the y axis.
struct envelope_point {
    int tick;
    int value;
};

struct envelope {
    std::vector<envelope_point> points; // empty: off
    int sustain = -1;                   // point held until the note is released, or -1
    int loop_start = -1, loop_end = -1; // points, or -1
};

struct sample {
    std::string name;
    std::vector<std::int16_t> frames;
    // A forward loop over [loop_start, loop_start + loop_length) in frames; length 0: none.
    int loop_start = 0;
    int loop_length = 0;
    int volume = max_volume;
    int finetune = 0;      // -128..127, 1/128 semitone
    int relative_note = 0; // semitones added to the played note
    int panning = 128;     // 0 left .. 255 right
};

struct instrument {
    std::string name;
    sample wave;
    envelope volume;
    int fadeout = 0; // volume lost per tick after the release, of 65536
    // Automatic vibrato: type 0 sine, sweep in ticks, depth, rate.
    int vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct module {
    std::string name;
    int channels = 8;
    int speed = 6;   // ticks per row
    int tempo = 125; // beats per minute of four rows at speed 6
    int restart = 0; // order position the song restarts at
    std::vector<int> order;
    std::vector<pattern> patterns;
    std::vector<instrument> instruments;
};

// The module as a file: linear frequencies, packed patterns, delta-coded 16-bit samples.
// The module must be consistent (sizes in range, order entries naming patterns).
byte_buffer encode(const module& m);

} // namespace xm
