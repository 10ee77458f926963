// Makes the game's data package from the project's own code: pictures, sounds and the font,
// packed as an uncompressed TAR archive under bare member names.
#include <cstdio>
#include <cstring>
#include <string>

#include "families.h"

// Reports either a failed encoding or a failed add, naming the member. bytes is handed on with
// std::move, so the caller should not use it afterwards.
bool add_png(package_writer& package, const std::string& name, bool encoded, byte_buffer& bytes)
{
    if (!encoded) {
        std::fprintf(stderr, "make_data: cannot make %s\n", name.c_str());
        return false;
    }
    if (!package.add(name, std::move(bytes))) {
        std::fprintf(stderr, "make_data: cannot add %s\n", name.c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    make_context context;
    context.holes_dir = BRINDLEMOOR_HOLES_DIR;
    // --holes is recognised only as the first argument. Shifting argc and argv by two lets the
    // rest be checked as if it were absent: "make_data --holes h out.gpk icon.png" leaves argc 3
    // with argv[1] "out.gpk".
    if (argc >= 3 && std::strcmp(argv[1], "--holes") == 0) {
        context.holes_dir = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_data [--holes <folder>] <package.gpk> [<icon.png>]\n");
        // Exit code 2 means wrong usage; every other failure returns 1.
        return 2;
    }
    context.font_path = BRINDLEMOOR_FONT_FILE;
    context.music_folder = BRINDLEMOOR_MUSIC_FOLDER;
    lettering font(context.font_path);
    if (!font.ok()) {
        std::fprintf(stderr, "make_data: cannot read the font %s\n", context.font_path.c_str());
        return 1;
    }
    // The context points at the local font, which lives until main returns, after every family has
    // run.
    context.font = &font;

    package_writer package;
    // Hole sources first: a mistake in one is reported before the slower families run.
    bool ok = add_hole_art(package, context) && add_font_files(package, context) && add_title_art(package, context) &&
              add_button_art(package, context) && add_panel_art(package, context) &&
              add_score_art(package, context) && add_base_art(package, context) &&
              add_icon_art(package, context) && add_sound_effects(package, context) &&
              add_model_art(package, context) && add_music(package, context);
    // The && chain stops at the first family that fails, and in that case no package is written.
    if (!ok)
        return 1;
    if (!package.write(argv[1])) {
        std::fprintf(stderr, "make_data: cannot write %s\n", argv[1]);
        return 1;
    }
    // The icon is written only after the package has been written successfully.
    if (argc == 3) {
        byte_buffer icon;
        if (!make_icon_png(256, icon) || !write_file_atomically(argv[2], icon)) {
            std::fprintf(stderr, "make_data: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
