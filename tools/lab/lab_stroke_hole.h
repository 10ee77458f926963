#pragma once

#include <array>
#include <memory>
#include <string>

#include "f_image_png.h"
#include "f_surface.h"
#include "g_hole_physics.h"
#include "lab.h"

// A tick count no real stroke comes near: a stroke still rolling after it never ends.
constexpr int lab_longest_stroke = 30000;

enum class lab_stroke_end { rest, holed, endless };

// A tile sheet's surface codes, shared read-only by the holes of all threads.
struct lab_sheet {
    std::unique_ptr<f_image_png> image;
    const std::uint8_t* codes = nullptr;
    int width = 0, height = 0;
};

// Reads the tile sheet a map names: 0, or the first failing code after a message.
int lab_load_sheet(const std::string& map, lab_sheet& sheet);

// How many pixels of each surface code the tile block of cell (i, j) holds (all zero for a block
// outside the sheet).
using lab_code_counts = std::array<int, 256>;
lab_code_counts lab_cell_codes(const g_hole_map& hole, const lab_sheet& sheet, int i, int j);

// The simulation of one hole playing strokes as the game plays them: the ball's picture is the
// one rendered for the stroke's aim.
class lab_stroke_hole : public g_hole_physics {
public:
    lab_stroke_hole(int kind, const lab_ball_masks& masks);
    int load(const std::string& map, const lab_sheet& sheet);
    // One stroke from where the ball is; ends when the ball rests, when the cup has it, or after
    // longest ticks.
    lab_stroke_end play(int aim, int power, int longest = lab_longest_stroke);
    // One stroke from a bare place, as if the hole had just been read with its tee there.
    lab_stroke_end play_from(int x, int y, int z, int aim, int power);

private:
    const lab_ball_masks& masks_;
    int picture_aim_ = -1;
};
