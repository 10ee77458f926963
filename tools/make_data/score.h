#pragma once

#include <map>
#include <string>
#include <vector>

#include "xm_writer.h"

// A piece of music as it is written in a score file (see music/README.md): instruments,
// parts that play them, sections of bars, and the order of the sections.
struct score_instrument {
    std::string name;
    std::string sound;
    int volume = xm::max_volume;
    int pan = 128;
};

enum class part_kind { melody, chords, drums };

struct score_part {
    std::string name;
    part_kind kind = part_kind::melody;
    std::string instrument;                // melody and chords
    std::map<char, std::string> kit;       // drums: lower-case letter -> instrument
    int voices = 1;                        // channels the part takes
    int around = 60;                       // chords: the pitch (MIDI number) the voicing centres on
    int volume = -1;                       // -1: the instrument's own
    bool legato = false;                   // chords: voices keep shared notes and glide to new ones
    int line = 0;
};

// The bars a part plays in a section; each bar is split evenly among its steps.
struct score_line {
    std::string part;
    std::vector<std::vector<std::string>> bars;
    int line = 0;
};

struct score_section {
    std::string name;
    std::vector<score_line> lines;
    int line = 0;
};

struct score {
    std::string title;
    int tempo = 125;
    int speed = 6;
    int rows_per_bar = 16;
    std::vector<score_instrument> instruments;
    std::vector<score_part> parts;
    std::vector<score_section> sections;
    std::vector<std::string> song;
};

// Reads a score from its text; false with a message naming the line on a mistake.
bool read_score(const std::string& text, score& out, std::string& error);

// Turns the score into a module of at most `max_channels` channels that ends with a jump
// back to its start, so it loops. False with a message on a mistake.
bool arrange_score(const score& s, int max_channels, xm::module& out, std::string& error);

// The MIDI number of a written note such as "c4", "f#3" or "bb2"; false if it is none.
bool score_note_pitch(const std::string& word, int& pitch);
