/*
 * Parses the command line into exactly one subcommand and runs the matching lab_* function,
 * returning its exit code. Every option is bound to a local variable. After parsing, the chosen
 * branch turns map and sheet names into resource names with lab_resource_name and makes plain file
 * paths absolute. Only then does it call lab_use_data, which must succeed before any command
 * except package runs. A registered_packages object lives from just after parsing to the end of
 * main, so the lab's packages are closed on every later return; a bad --from or --ball text and a
 * failed lab_use_data return 2, and each command decides the rest.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "f_crash_handler.h"
#include "f_resource_package.h"
#include "lab.h"

// Constructed before main and destroyed after it returns, as a namespace-scope static; main never
// refers to it by name.
static f_crash_handler crash_handler;

namespace {

// Closes the packages the lab registered, whichever command ran.
struct registered_packages {
    registered_packages() = default;
    // Copying is deleted so a single object calls remove_packages when main's scope ends.
    registered_packages(const registered_packages&) = delete;
    registered_packages& operator=(const registered_packages&) = delete;
    ~registered_packages() { remove_packages(); }
};

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"brindlemoor-lab: inspect hole maps, packages and strokes without a screen"};
    // Exactly one subcommand is required, so when none of the branches below matches, the one
    // given was map, which the last lines of main handle.
    app.require_subcommand(1);
    std::string data;
    // Empty unless given; every branch but package passes it unchanged to lab_use_data.
    app.add_option("--data", data, "folder or package to read resources from (default: the lab's own folder)");

    std::string map_file;
    auto* map = app.add_subcommand("map", "parse a hole map and report it, or its error code and why");
    map->add_option("FILE", map_file, "map file or resource name")->required();

    std::string package_file, member;
    auto* package = app.add_subcommand("package", "list a package's members, or find one by name");
    package->add_option("FILE", package_file, "package file")->required();
    package->add_option("NAME", member, "member to find");

    lab_shot_options shot_options;
    std::string ball_name = "normal", from;
    auto* shot = app.add_subcommand("shot", "simulate one stroke and report every tick and the end state");
    shot->add_option("MAP", shot_options.map, "map file or resource name")->required();
    // CLI::Range is inclusive: 0 and 359 are accepted, 360 is rejected before main goes on.
    shot->add_option("--aim", shot_options.aim, "aim in degrees, 0 to 359")->required()->check(CLI::Range(0, 359));
    shot->add_option("--power", shot_options.power, "power, 0 to 256")->required()->check(CLI::Range(0, 256));
    // IsMember rejects any other text at parse time; the name is turned into an index only after
    // parsing.
    shot->add_option("--ball", ball_name, "normal, light or heavy")
        ->check(CLI::IsMember({"normal", "light", "heavy"}));
    // Read later by parse_xyz as three comma-separated integers; left empty, has_from stays unset.
    shot->add_option("--from", from, "start position X,Y,Z in world units (default: the tee)");
    shot->add_flag("--trace", shot_options.trace, "print every tick");

    std::string render_map, render_out, render_ball;
    auto* render = app.add_subcommand("render", "paint a hole's map surface into a PNG file");
    render->add_option("MAP", render_map, "map file or resource name")->required();
    render->add_option("OUT", render_out, "PNG file to write")->required();
    render->add_option("--ball", render_ball, "draw the ball at X,Y,Z");

    std::string models_out;
    auto* models = app.add_subcommand("models", "render the golfers with ball and arrow at eight aims, check they fit");
    models->add_option("OUT", models_out, "PNG file for the contact sheet");

    std::string walls_sheet, walls_masks;
    auto* walls = app.add_subcommand("walls", "shoot every ball at every wall and post of a tile sheet");
    walls->add_option("SHEET", walls_sheet, "tile sheet file or resource name")->required();
    walls->add_option("--masks", walls_masks, "stored ball pictures to use instead of rendering them");

    lab_solve_options solve_options;
    std::string solve_ball = "all";
    auto* solve = app.add_subcommand("solve", "find a shortest stroke sequence from the tee into the cup");
    solve->add_option("MAP", solve_options.map, "map file or resource name")->required();
    solve->add_option("--ball", solve_ball, "normal, light, heavy or all")
        ->check(CLI::IsMember({"normal", "light", "heavy", "all"}));
    solve->add_option("--masks", solve_options.masks, "stored ball pictures to use instead of rendering them");
    solve->add_option("--max-strokes", solve_options.max_strokes, "longest sequence to search (default: par + 2)")
        ->check(CLI::Range(1, 20));
    solve->add_option("--beam", solve_options.beam, "places kept after each stroke")->check(CLI::Range(1, 100000));
    solve->add_option("--aim-step", solve_options.aim_step, "aims apart outside the fan towards the cup")
        ->check(CLI::Range(1, 90));
    solve->add_option("--power-step", solve_options.power_step, "powers apart outside the fan")
        ->check(CLI::Range(1, 256));
    std::string solve_from;
    solve->add_option("--from", solve_from, "start position X,Y,Z in world units (default: the tee)");

    std::string proofs_folder, proofs_masks;
    auto* proofs = app.add_subcommand("proofs", "replay the proofs recorded in a folder of hole sources, check the pars");
    proofs->add_option("FOLDER", proofs_folder, "folder of .hole files")->required();
    proofs->add_option("--masks", proofs_masks, "stored ball pictures to use instead of rendering them");

    std::vector<std::string> escapes_maps;
    std::string escapes_masks;
    auto* escapes = app.add_subcommand("escapes", "play many strokes from every cell; report those ending off the course");
    escapes->add_option("MAP", escapes_maps, "map files or resource names")->required();
    escapes->add_option("--masks", escapes_masks, "stored ball pictures to use instead of rendering them");

    std::string masks_out, masks_check;
    int masks_tolerance = 0;
    auto* ball_masks = app.add_subcommand("ball-masks", "render the ball at every aim; store or compare the pictures");
    ball_masks->add_option("--out", masks_out, "file to store the pictures in");
    ball_masks->add_option("--check", masks_check, "stored pictures to compare the rendered ones with");
    ball_masks->add_option("--tolerance", masks_tolerance, "differing pixels allowed at one aim (default 0)");

    // CLI11_PARSE returns from main on --help or a parse error, before registered_packages exists
    // and before lab_use_data is called.
    CLI11_PARSE(app, argc, argv);

    // Files named on the command line survive the change into the data folder.
    auto file_name = [](const std::string& name) {
        // Empty names stay empty so an absent option still reads as absent; absolute paths pass
        // unchanged, and a relative one such as masks.bin becomes the current folder joined with
        // masks.bin.
        if (name.empty() || name[0] == '/')
            return name;
        return (std::filesystem::current_path() / name).string();
    };
    // Declared after parsing, so its destructor runs on each return below, including the package
    // branch, which never calls lab_use_data.
    registered_packages packages;

    auto parse_xyz = [](const std::string& text, int out[3]) {
        // True only when all three integers convert, e.g. "120,40,0" fills out with 120, 40 and 0;
        // on failure out may be partly written.
        return std::sscanf(text.c_str(), "%d,%d,%d", &out[0], &out[1], &out[2]) == 3;
    };

    // package opens its file directly, with neither lab_resource_name nor lab_use_data.
    if (*package)
        return lab_package(package_file, member);
    if (*shot) {
        // light maps to 1, heavy to 2 and normal to 0; IsMember has already ruled out any other
        // name.
        shot_options.ball = ball_name == "light" ? 1 : ball_name == "heavy" ? 2 : 0;
        if (!from.empty()) {
            if (!parse_xyz(from, shot_options.from)) {
                std::fprintf(stderr, "lab: --from takes X,Y,Z\n");
                return 2;
            }
            shot_options.has_from = true;
        }
        // In every branch, names are converted and paths made absolute first, and lab_use_data is
        // the last step before the command itself.
        shot_options.map = lab_resource_name(shot_options.map);
        if (!lab_use_data(data))
            return 2;
        return lab_shot(shot_options);
    }
    if (*render) {
        int ball[3] = {0, 0, 0};
        if (!render_ball.empty() && !parse_xyz(render_ball, ball)) {
            std::fprintf(stderr, "lab: --ball takes X,Y,Z\n");
            return 2;
        }
        std::string map_name = lab_resource_name(render_map), out = lab_resource_name(render_out);
        // When lab_resource_name returns the output name unchanged and it is relative, it is
        // joined to the current folder as file_name would do; a changed name is used as returned.
        if (out == render_out && !out.empty() && out[0] != '/')
            out = (std::filesystem::current_path() / out).string();
        if (!lab_use_data(data))
            return 2;
        // The flag is whether --ball was given; without it ball stays 0,0,0.
        return lab_render(map_name, out, !render_ball.empty(), ball);
    }
    if (*walls) {
        // The sheet is a resource name while the masks file is a plain path; an empty masks path
        // stays empty.
        std::string sheet = lab_resource_name(walls_sheet), stored = file_name(walls_masks);
        if (!lab_use_data(data))
            return 2;
        return lab_walls(sheet, stored);
    }
    if (*solve) {
        // all becomes -1, the other names 0, 1 and 2.
        solve_options.ball = solve_ball == "normal" ? 0 : solve_ball == "light" ? 1 : solve_ball == "heavy" ? 2 : -1;
        solve_options.map = lab_resource_name(solve_options.map);
        solve_options.masks = file_name(solve_options.masks);
        if (!solve_from.empty()) {
            if (!parse_xyz(solve_from, solve_options.from)) {
                std::fprintf(stderr, "lab: --from takes X,Y,Z\n");
                return 2;
            }
            solve_options.has_from = true;
        }
        if (!lab_use_data(data))
            return 2;
        return lab_solve(solve_options);
    }
    if (*proofs) {
        // Both the folder and the masks file are plain paths, made absolute before the data folder
        // is taken into use.
        std::string folder = file_name(proofs_folder), stored = file_name(proofs_masks);
        if (!lab_use_data(data))
            return 2;
        return lab_proofs(folder, stored);
    }
    if (*escapes) {
        // Each map name is converted in place, so escapes_maps is handed on already converted.
        for (std::string& m : escapes_maps)
            m = lab_resource_name(m);
        std::string stored = file_name(escapes_masks);
        if (!lab_use_data(data))
            return 2;
        return lab_escapes(escapes_maps, stored);
    }
    if (*ball_masks) {
        // Either path may be empty when its option is absent; both go to lab_ball_masks_command
        // together with the tolerance.
        std::string out = file_name(masks_out), check = file_name(masks_check);
        if (!lab_use_data(data))
            return 2;
        return lab_ball_masks_command(out, check, masks_tolerance);
    }
    if (*models) {
        std::string out = models_out;
        // Same rule as file_name: a relative path is joined to the current folder, with no
        // lab_resource_name step.
        if (!out.empty() && out[0] != '/')
            out = (std::filesystem::current_path() / out).string();
        if (!lab_use_data(data))
            return 2;
        return lab_models(out);
    }
    // Only map remains here, since exactly one subcommand was required.
    std::string resource = lab_resource_name(map_file);
    if (!lab_use_data(data))
        return 2;
    return lab_map(resource);
}
