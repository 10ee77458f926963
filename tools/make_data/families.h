#pragma once

#include <string>

#include "lettering.h"
#include "package_writer.h"

// What every family of data gets: where the inputs are and the game's lettering.
struct make_context {
    std::string font_path;
    std::string music_folder; // the pieces' score files
    const lettering* font = nullptr;
    std::string holes_dir; // the hole sources (NAME.hole)
};

// Each family adds its members to the package; false (with a message on standard
// error) when one of them cannot be made. New kinds of data add a source and a line here.
bool add_font_files(package_writer& package, const make_context& context);
bool add_title_art(package_writer& package, const make_context& context);
bool add_button_art(package_writer& package, const make_context& context);
bool add_panel_art(package_writer& package, const make_context& context);
bool add_score_art(package_writer& package, const make_context& context);
bool add_base_art(package_writer& package, const make_context& context);
bool add_icon_art(package_writer& package, const make_context& context);
bool add_sound_effects(package_writer& package, const make_context& context);
bool add_model_art(package_writer& package, const make_context& context);
bool add_music(package_writer& package, const make_context& context);
// Hole maps and their tile sheets, compiled from the hole sources; a source with a mistake
// is reported as file:line:column and nothing is added.
bool add_hole_art(package_writer& package, const make_context& context);

// The program's icon at a given size (square, RGBA), for the package and the desktop.
bool make_icon_png(int size, byte_buffer& out);

// Adds a PNG member, or reports which one failed.
bool add_png(package_writer& package, const std::string& name, bool encoded, byte_buffer& bytes);
