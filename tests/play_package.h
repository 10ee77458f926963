#pragma once

// A data package for play tests: every member of the generated data.gpk except its holes,
// plus short holes of our own on a tile sheet of two blocks (plain floor and a cup) so that
// what the play tests see does not change with the game's real holes.
//
// Course A, hole n: a straight corridor of open floor, teed off at column 1 of row 3 and aimed
// along the row, with the cup five cells further on: one full stroke holes it, weak strokes
// leave the ball short. Par 2 + n mod 3. Course B is the same with par 5, so a par tells which
// course a hole was taken from.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "png_writer.h"
#include "tar_writer.h"

namespace play_package {

constexpr int sheet_blocks = 2;
constexpr int floor_code = 1;
constexpr int cup_code = 64;
constexpr int grid = 9;
constexpr int tee_column = 1;
constexpr int tee_row = 3;
constexpr int cup_column = 6;

inline int par_a(int n)
{
    return 2 + n % 3;
}
constexpr int par_b = 5;

// Block 0 is open floor (also the border), block 1 the cup; outside the floor diamond the
// colour key.
inline std::string tile_sheet()
{
    png_picture p;
    p.width = 212 * sheet_blocks;
    p.height = 212;
    p.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    p.samples.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int c = x / 212, bx = x % 212, by = y;
            bool floor = std::abs(bx - 106) * 53 + std::abs(by - 159) * 106 <= 106 * 53;
            std::uint8_t* s = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * 4];
            if (!floor) {
                s[0] = 255, s[1] = 0, s[2] = 255, s[3] = 0;
                continue;
            }
            bool cup = c == 1 && std::abs(bx - 106) * 2 + std::abs(by - 159) * 4 <= 106;
            bool edge = std::abs(bx - 106) * 53 + std::abs(by - 159) * 106 > 100 * 53;
            s[0] = cup ? 20 : edge ? 40 : 60;
            s[1] = cup ? 40 : edge ? 120 : 150;
            s[2] = cup ? 20 : 50;
            s[3] = c == 1 ? cup_code : floor_code;
        }
    }
    return encode_png(p);
}

// A corridor hole with the cup cup_distance cells from the tee.
inline std::string corridor(int par, int cup_distance = cup_column - tee_column)
{
    std::ostringstream text;
    // The initial angle 270 aims along the row (heading 0).
    text << par << "\nplaysheet.png\n" << grid << "\n" << tee_column << "," << tee_row << ",270\n0,0,50,0\n";
    for (int j = 0; j < grid; ++j) {
        for (int i = 0; i < grid; ++i)
            text << (j == tee_row && i == tee_column + cup_distance ? "00b " : "00a ");
        text << "\n";
    }
    return text.str();
}

inline bool is_hole_file(const std::string& name)
{
    return name.rfind("hole", 0) == 0 && name.size() > 4 && name.find(".txt") != std::string::npos;
}

// Writes folder/data.gpk from the generated package, with the test holes; overrides replace
// or add members by name.
inline bool write(const std::filesystem::path& generated, const std::filesystem::path& folder,
                  const std::map<std::string, std::string>& overrides = {})
{
    std::ifstream in(generated, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::string source = whole.str();
    if (source.empty())
        return false;
    std::map<std::string, std::string> members;
    members["playsheet.png"] = tile_sheet();
    for (int n = 1; n <= 18; ++n) {
        members["hole" + std::to_string(n) + ".txt"] = corridor(par_a(n));
        members["holeb" + std::to_string(n) + ".txt"] = corridor(par_b);
    }
    for (auto& [name, data] : overrides)
        members[name] = data;

    std::string out;
    for (std::size_t at = 0; at + 512 <= source.size();) {
        const char* h = source.data() + at;
        if (h[0] == 0)
            break;
        std::string name(h, strnlen(h, 100));
        std::size_t size = std::strtoull(std::string(h + 124, 12).c_str(), nullptr, 8);
        std::size_t padded = (size + 511) / 512 * 512;
        if (!is_hole_file(name) && members.count(name) == 0)
            out += source.substr(at, 512 + padded);
        at += 512 + padded;
    }
    for (auto& [name, data] : members)
        out += tar_member(name, data);
    out.append(1024, '\0');
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "data.gpk", std::ios::binary) << out;
    return true;
}

} // namespace play_package
