// The sample holes: every hole source in the holes folder compiled into its map and tile sheet.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "families.h"
#include "hole_compiler.h"
#include "hole_source.h"

bool add_hole_art(package_writer& package, const make_context& context)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(context.holes_dir, error))
        if (e.path().extension() == ".hole")
            files.push_back(e.path());
    if (error) {
        std::fprintf(stderr, "make_data: cannot read the hole sources in %s\n", context.holes_dir.c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        hole_source source;
        compiled_hole hole;
        std::string message;
        std::string name = path.stem().string();
        if (!in || !parse_hole_source(path.string(), text.str(), source, message) ||
            !compile_hole(source, name, hole, message)) {
            std::fprintf(stderr, "%s\n", message.empty() ? (path.string() + ": cannot read").c_str() : message.c_str());
            ok = false;
            continue;
        }
        std::string map = hole.map_text;
        if (!package.add(name + ".txt", byte_buffer(map.begin(), map.end())) ||
            !add_png(package, hole.sheet_name, true, hole.sheet_png)) {
            std::fprintf(stderr, "make_data: cannot add the hole %s\n", name.c_str());
            ok = false;
        }
    }
    return ok;
}
