#pragma once

#include <array>
#include <string>
#include <string_view>

// Ranges a sheet can cover, as the game sends them.
enum score_mode : int { mode_front_nine = 1, mode_back_nine = 2, mode_all_holes = 3 };
constexpr int holes_per_course = 18;
constexpr int course_count = 2;
constexpr int mode_count = 3;
constexpr int longest_player_name = 20;
constexpr int most_strokes = 99;
// The game's form never runs longer.
constexpr std::size_t longest_form = 1023;

// One finished course as the game publishes it.
struct score_sheet {
    std::string player;
    int mode = 0;
    int course = 0;
    std::array<int, holes_per_course> strokes{};

    int total() const;
};

// Whether a hole (1 to 18) lies inside the holes a mode covers.
bool hole_in_mode(int hole, int mode);

// Reads the game's url-encoded form: every field exactly once, nothing else, each value
// in its range. Returns false and leaves sheet unspecified for anything else.
bool parse_score_form(std::string_view body, score_sheet* sheet);

// Names for pages: "A"/"B" and "Holes 1 to 9", ...
const char* course_name(int course);
const char* mode_name(int mode);
