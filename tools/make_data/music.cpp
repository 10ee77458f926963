// The two music modules, arranged from the score files in the music folder.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "families.h"
#include "score.h"

namespace {

// The sound layer plays modules of at most this many channels.
constexpr int music_channels = 12;

bool add_piece(package_writer& package, const std::string& folder, const char* piece)
{
    std::string path = folder + "/" + piece + ".score";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "make_data: cannot read %s\n", path.c_str());
        return false;
    }
    score s;
    xm::module m;
    std::string error;
    if (!read_score(text.str(), s, error) || !arrange_score(s, music_channels, m, error)) {
        std::fprintf(stderr, "make_data: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::string member = std::string(piece) + ".xm";
    if (!package.add(member, xm::encode(m))) {
        std::fprintf(stderr, "make_data: cannot add %s\n", member.c_str());
        return false;
    }
    return true;
}

} // namespace

bool add_music(package_writer& package, const make_context& context)
{
    return add_piece(package, context.music_folder, "title") && add_piece(package, context.music_folder, "ingame");
}
