#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Makes a folder or a package the place where resource names are found, like the game's
// own folder. An empty source means the folder of the lab binary.
bool lab_use_data(const std::string& source);
// A file name given on the command line: an existing path made absolute (it must survive the
// change of directory), anything else kept as a resource name.
std::string lab_resource_name(const std::string& name);

int lab_map(const std::string& file);
int lab_package(const std::string& file, const std::string& name);

class g_hole_physics;
class f_image_png;
class g_3dsprite;
class f_scene_3ds;
class f_surface;

// Writes a surface as an RGB PNG file.
bool lab_write_png(const std::string& path, f_surface* surface);

struct lab_shot_options {
    std::string map;
    int aim = 0;
    int power = 256;
    int ball = 0;
    bool has_from = false;
    int from[3] = {0, 0, 0};
    bool trace = false;
    int max_ticks = 100000;
};

int lab_shot(const lab_shot_options& options);
int lab_render(const std::string& map, const std::string& out, bool with_ball, const int ball[3]);
// Renders the boy and the girl with the ball and the arrow at eight aims into one PNG and
// reports how far the pictures reach at every aim.
int lab_models(const std::string& out);
// Reads a map and its tile sheet's surface codes into hole: 0 or the first failing code.
int lab_load_hole(g_hole_physics& hole, const std::string& map, f_image_png& sheet);

// The ball model rendered as the game draws it; lets go of the model and its sprite when it goes.
struct lab_ball {
    lab_ball() = default;
    lab_ball(const lab_ball&) = delete;
    lab_ball& operator=(const lab_ball&) = delete;
    ~lab_ball();

    f_scene_3ds* model = nullptr;
    g_3dsprite* sprite = nullptr; // its image_surface() holds the picture
    std::vector<std::uint8_t> mask;
};
// Renders the ball model turned for aim and marks its pixels: 0 or the first failing code.
int lab_render_ball(int aim, lab_ball& ball);

// The ball's picture at every aim, one 212 x 212 mask per aim (non-zero where the ball is).
constexpr int lab_aims = 360;
using lab_ball_masks = std::array<std::vector<std::uint8_t>, lab_aims>;
int lab_render_ball_masks(lab_ball_masks& masks);
bool lab_write_ball_masks(const std::string& path, const lab_ball_masks& masks);
bool lab_read_ball_masks(const std::string& path, lab_ball_masks& masks, std::string& error);
// The stored masks of a file, or the rendered ones when stored is empty: 0, or 1 after a message.
int lab_load_ball_masks(const std::string& stored, lab_ball_masks& masks);
// Writes the rendered masks to out (if given) and compares them with check (if given): 1 when an
// aim's pictures differ in more than tolerance pixels.
int lab_ball_masks_command(const std::string& out, const std::string& check, int tolerance);

// Shoots the ball at every wall and post of a tile sheet and reports the shots through walls
// and how far from a wall's base the ball turns.
int lab_walls(const std::string& sheet, const std::string& masks);

struct lab_solve_options {
    std::string map;
    int ball = -1; // all three
    std::string masks;
    int max_strokes = 0; // par + 2
    int beam = 10;
    int aim_step = 4;
    int power_step = 16;
    int fine_power_step = 4;
    bool has_from = false;
    int from[3] = {0, 0, 0}; // the ball's start in world units, instead of the tee
};
// Searches a shortest stroke sequence from the tee (or a given start) into the cup for each ball and prints it as
// the hole source records it.
int lab_solve(const lab_solve_options& options);

// Replays the proofs recorded in the hole sources (*.hole) of a folder on their compiled maps
// and checks them and the pars: 0 when every hole passes.
int lab_proofs(const std::string& folder, const std::string& masks);

// Plays every ball from five points in every cell of each map, at 18 aims and three powers, and
// reports the strokes that end off the course or never end: 0 when there are none.
int lab_escapes(const std::vector<std::string>& maps, const std::string& masks);
