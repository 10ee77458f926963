#include <cstdio>

#include "families.h"

// The game's one font: a free rounded display face (licence in Comfortaa-OFL.txt), packed under the
// name the game asks for.
bool add_font_files(package_writer& package, const make_context& context)
{
    std::FILE* f = std::fopen(context.font_path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "make_data: cannot open %s\n", context.font_path.c_str());
        return false;
    }
    byte_buffer bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    bool read_ok = !std::ferror(f);
    std::fclose(f);
    if (!read_ok || bytes.empty()) {
        std::fprintf(stderr, "make_data: cannot read %s\n", context.font_path.c_str());
        return false;
    }
    return package.add("SFMincedMeat.ttf", std::move(bytes));
}
