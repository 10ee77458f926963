/*
 * Renders the ball's picture at each of the lab_aims aims as a byte mask, writes those masks to a
 * text file, reads them back, and compares freshly rendered masks with stored ones.
 * lab_load_ball_masks chooses between rendering and reading, and lab_ball_masks_command renders,
 * then optionally writes and optionally checks against a stored file. The text format keeps only
 * the span from the first to the last ball pixel of each row, so the reader starts from a
 * zero-filled mask and fills in those spans.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "f_scene_3ds.h"
#include "g_3dsprite.h"
#include "g_hole.h"
#include "lab.h"

int lab_render_ball_masks(lab_ball_masks& masks)
{
    // One model and one sprite, turned for every aim as the hole view turns the ball.
    lab_ball ball;
    // Sets up the model and sprite once; a failing code is passed on and masks is left untouched.
    int result = lab_render_ball(0, ball);
    if (result != 0)
        return result;
    for (int aim = 0; aim < lab_aims; ++aim) {
        // The same model serves every aim: only its rotation changes, taken from
        // g_hole::model_angle so the masks match what the hole view draws.
        ball.model->set_rotation(f_vec3(0, 0, static_cast<float>(g_hole::model_angle(aim))));
        ball.sprite->render();
        // assign clears every pixel to 0 before picture_mask marks the ball's pixels.
        masks[static_cast<std::size_t>(aim)].assign(sprite_size * sprite_size, 0);
        g_hole::picture_mask(ball.sprite->image_surface(), masks[static_cast<std::size_t>(aim)].data());
    }
    return 0;
}

// One line per aim: the aim, then every row of the picture that holds ball pixels as its row
// number, its first column and a string of 0 and 1 from there.
bool lab_write_ball_masks(const std::string& path, const lab_ball_masks& masks)
{
    std::ofstream out(path, std::ios::binary);
    out << "# The ball's rendered picture at every aim: aim, then row:first-column:pixels of each row\n";
    for (int aim = 0; aim < lab_aims; ++aim) {
        const std::vector<std::uint8_t>& m = masks[static_cast<std::size_t>(aim)];
        out << aim;
        for (int y = 0; y < sprite_size; ++y) {
            const std::uint8_t* row = &m[static_cast<std::size_t>(y * sprite_size)];
            // A row with no ball pixel is skipped; otherwise the backward scan from last must stop
            // at or after first, which is known to be non-zero. Example: row 0 0 1 0 1 0 0 at y 7
            // is written as " 7:2:101".
            int first = 0, last = sprite_size - 1;
            while (first < sprite_size && row[first] == 0)
                ++first;
            if (first == sprite_size)
                continue;
            while (row[last] == 0)
                --last;
            out << ' ' << y << ':' << first << ':';
            for (int x = first; x <= last; ++x)
                out << (row[x] != 0 ? '1' : '0');
        }
        out << '\n';
    }
    // False when the file could not be opened or any write failed, since the stream's fail state
    // records both.
    return static_cast<bool>(out.flush());
}

bool lab_read_ball_masks(const std::string& path, lab_ball_masks& masks, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    // An empty vector marks an aim not yet read; this drives both the duplicate check and the
    // final completeness check.
    for (auto& m : masks)
        m.clear();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        int aim = -1;
        words >> aim;
        // Rejects a line whose aim is missing, out of range, or already given on an earlier line.
        if (!words || aim < 0 || aim >= lab_aims || !masks[static_cast<std::size_t>(aim)].empty()) {
            error = path + ":" + std::to_string(number) + ": expected a new aim from 0 to 359";
            return false;
        }
        std::vector<std::uint8_t> m(sprite_size * sprite_size, 0);
        std::string row;
        while (words >> row) {
            int y = -1, x = -1, used = 0;
            // %n stores how many characters the "y:x:" prefix used. The row must give two numbers,
            // lie inside the picture, hold only 0 and 1 after the prefix, and not run past the
            // right edge. Example: "5:10:0110" gives used 5 and four bits at columns 10 to 13 of
            // row 5.
            if (std::sscanf(row.c_str(), "%d:%d:%n", &y, &x, &used) != 2 || used == 0 || y < 0 ||
                y >= sprite_size || x < 0 || x + static_cast<int>(row.size()) - used > sprite_size ||
                row.find_first_not_of("01", static_cast<std::size_t>(used)) != std::string::npos) {
                error = path + ":" + std::to_string(number) + ": bad row \"" + row + "\"";
                return false;
            }
            // The character at index k sets column x + (k - used).
            for (std::size_t k = static_cast<std::size_t>(used); k < row.size(); ++k)
                m[static_cast<std::size_t>(y * sprite_size + x) + k - static_cast<std::size_t>(used)] =
                    row[k] == '1';
        }
        masks[static_cast<std::size_t>(aim)] = std::move(m);
    }
    // A file that lacks a line for any aim fails, even when every line it has is valid.
    for (int aim = 0; aim < lab_aims; ++aim) {
        if (masks[static_cast<std::size_t>(aim)].empty()) {
            error = path + ": no picture for aim " + std::to_string(aim);
            return false;
        }
    }
    return true;
}

int lab_load_ball_masks(const std::string& stored, lab_ball_masks& masks)
{
    // An empty name means the masks are rendered on this machine rather than read.
    if (stored.empty()) {
        int result = lab_render_ball_masks(masks);
        // Any render failure becomes 1, and unlike a read failure nothing is printed here.
        return result == 0 ? 0 : 1;
    }
    std::string error;
    if (!lab_read_ball_masks(stored, masks, error)) {
        std::printf("error: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int lab_ball_masks_command(const std::string& out, const std::string& check, int tolerance)
{
    lab_ball_masks rendered;
    if (lab_render_ball_masks(rendered) != 0)
        return 1;
    if (!out.empty()) {
        if (!lab_write_ball_masks(out, rendered)) {
            std::printf("error: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("masks: %s\n", out.c_str());
    }
    if (check.empty())
        return 0;
    // How far this machine's renderer is from the stored pictures: pixels that differ per aim.
    lab_ball_masks stored;
    std::string error;
    if (!lab_read_ball_masks(check, stored, error)) {
        std::printf("error: %s\n", error.c_str());
        return 1;
    }
    // aims counts aims with any difference, total sums the differing pixels, and worst keeps the
    // largest count per aim, with the first aim that reaches it (strict >).
    int aims = 0, worst = 0, worst_aim = 0;
    long total = 0;
    for (int aim = 0; aim < lab_aims; ++aim) {
        int differ = 0;
        // Both masks have sprite_size squared entries: rendered ones through assign, stored ones
        // because the reader requires every aim.
        for (std::size_t k = 0; k < rendered[static_cast<std::size_t>(aim)].size(); ++k)
            differ += rendered[static_cast<std::size_t>(aim)][k] != stored[static_cast<std::size_t>(aim)][k];
        if (differ == 0)
            continue;
        ++aims;
        total += differ;
        if (differ > worst) {
            worst = differ;
            worst_aim = aim;
        }
    }
    std::printf("differing_aims: %d\ndiffering_pixels: %ld\nworst: %d pixels at aim %d\n", aims, total, worst,
                worst_aim);
    // The tolerance bounds the worst single aim, not the total.
    if (worst <= tolerance)
        return 0;
    // A new ball model, or a renderer far from the one that made the stored pictures.
    std::printf("fault: the pictures differ by more than %d pixels at an aim; store them again with --out and "
                "check that the recorded proofs still hole\n",
                tolerance);
    return 1;
}
