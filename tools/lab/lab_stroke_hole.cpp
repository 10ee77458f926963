/*
 * Plays strokes for the solver on a g_hole_physics. load reads the map and takes the tile codes
 * from a lab_sheet that all threads share. play sets the ball picture for the aim and steps until
 * the ball rests, drops into the cup or reaches the tick limit. play_from first puts the ball at a
 * given place. lab_load_sheet reads only the map header to find and load its tile sheet.
 * lab_cell_codes counts the surface codes in a cell's tile block.
 */
#include "lab_stroke_hole.h"

#include <cmath>
#include <cstdio>

lab_stroke_hole::lab_stroke_hole(int kind, const lab_ball_masks& masks) : g_hole_physics(kind), masks_(masks) {}

int lab_stroke_hole::load(const std::string& map, const lab_sheet& sheet)
{
    int result = read_map(map.c_str());
    if (result != 0)
        return result;
    return set_tile_codes(sheet.codes, sheet.width, sheet.height);
}

lab_stroke_end lab_stroke_hole::play(int aim, int power, int longest)
{
    // picture_aim_ starts at -1, so the first stroke always sets the picture; after that it
    // changes only with the aim. The aim indexes masks_ directly.
    if (aim != picture_aim_) {
        set_ball_picture(masks_[static_cast<std::size_t>(aim)].data());
        picture_aim_ = aim;
    }
    set_aim(aim);
    set_power(power);
    begin_stroke();
    for (int tick = 0; tick < longest; ++tick) {
        bool rolling = step();
        // Once the cup has the ball the rest of the stroke is its sinking.
        if (holed())
            return lab_stroke_end::holed;
        if (!rolling)
            return lab_stroke_end::rest;
    }
    return lab_stroke_end::endless;
}

lab_stroke_end lab_stroke_hole::play_from(int x, int y, int z, int aim, int power)
{
    place_ball(x, y, z);
    // This clears state left by the previous stroke, so each stroke starts as it would on a
    // freshly read hole.
    clear_carried_state();
    return play(aim, power);
}

int lab_load_sheet(const std::string& map, lab_sheet& sheet)
{
    g_hole_map header;
    int result = header.read_map(map.c_str());
    if (result != 0) {
        std::printf("error: map %s: result %d %s\n", map.c_str(), result, header.error_reason());
        return result;
    }
    sheet.image = std::make_unique<f_image_png>(nullptr, format_bgra32);
    result = sheet.image->load(header.tile_sheet_name());
    if (result == 0 && sheet.image->alpha_map() == nullptr)
        result = 107;
    if (result != 0) {
        std::printf("error: tile sheet %s: result %d\n", header.tile_sheet_name(), result);
        return result;
    }
    // codes points into the image that sheet.image owns, so it stays valid only while the sheet
    // lives.
    sheet.codes = sheet.image->alpha_map();
    sheet.width = sheet.image->width();
    sheet.height = sheet.image->height();
    return 0;
}

lab_code_counts lab_cell_codes(const g_hole_map& hole, const lab_sheet& sheet, int i, int j)
{
    lab_code_counts counts{};
    std::uint32_t w = hole.cell(i, j);
    // The block's top-left pixel in the sheet is the cell's column times block_size across and its
    // kind times block_size down.
    int u = block_size * cell_column(w), v = block_size * cell_kind(w);
    if (u + block_size > sheet.width || v + block_size > sheet.height)
        return counts;
    for (int y = v; y < v + block_size; ++y) {
        // Rows of the code map are sheet.width bytes apart.
        const std::uint8_t* row = sheet.codes + static_cast<std::size_t>(y) * sheet.width + u;
        for (int x = 0; x < block_size; ++x)
            ++counts[row[x]];
    }
    return counts;
}
