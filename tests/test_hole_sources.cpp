#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "g_hole_physics.h"
#include "round_ball_mask.h"

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

std::map<std::string, bytes> tar_members(const bytes& archive)
{
    std::map<std::string, bytes> members;
    std::size_t at = 0;
    while (at + 512 <= archive.size() && archive[at] != 0) {
        std::string name(reinterpret_cast<const char*>(&archive[at]));
        std::size_t size = std::strtoul(std::string(reinterpret_cast<const char*>(&archive[at + 124]), 12).c_str(), nullptr, 8);
        at += 512;
        members[name] = bytes(archive.begin() + at, archive.begin() + at + size);
        at += (size + 511) / 512 * 512;
    }
    return members;
}

// A tile sheet decoded as RGBA bytes.
struct sheet {
    int width = 0, height = 0;
    bytes rgba;
    int code(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
    std::uint32_t rgb(int x, int y) const
    {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
};

bool decode(const bytes& file, sheet& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

const char* good_source = R"(# a small hole
par 2
theme park
aim 0
legend
. outside
g grass
T grass tee
o grass post
~ water animated
C cup
grid
. . . . . .
. T g o ~ .
. g g g C .
. . . . . .
)";

// Ramps up to a raised cup between walls, one climbing along +x and one along -y, so that each
// has a wall on a front edge facing the viewer.
const char* ramp_source = R"(# two ramps between walls
par 3
theme park
aim 0
legend
. outside
g grass
T grass tee
< slope left
v slope down
C cup raised
grid
. . . . . .
. T g . . .
. g g < C .
. g g . v .
. . . g g .
. . . . . .
)";

// The hole of a compiled map and sheet, played with a round ball picture like the rendered one.
class sheet_hole : public g_hole_physics {
public:
    sheet_hole(int kind, const bytes& map_text, const sheet& s) : g_hole_physics(kind)
    {
        EXPECT_EQ(parse_map(reinterpret_cast<const char*>(map_text.data()), static_cast<int>(map_text.size())), 0);
        for (std::size_t k = 3; k < s.rgba.size(); k += 4)
            codes_.push_back(s.rgba[k]);
        EXPECT_EQ(set_tile_codes(codes_.data(), s.width, s.height), 0);
        std::vector<std::uint8_t> mask = round_ball_mask();
        set_ball_picture(mask.data());
    }

private:
    bytes codes_;
};

class hole_sources : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("brindlemoor_holes_" + std::to_string(getpid()));
        fs::create_directories(folder / "holes");
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    // Runs the generator over one source; returns its exit status and what it printed.
    int make(const std::string& source, std::string* output)
    {
        std::ofstream(folder / "holes" / "hole1.hole", std::ios::binary) << source;
        std::string command = std::string("\"") + BRINDLEMOOR_MAKE_DATA + "\" --holes \"" + (folder / "holes").string() +
                              "\" \"" + (folder / "out.gpk").string() + "\" 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output->append(buffer, n);
        return pclose(pipe);
    }

    fs::path folder;
};

TEST_F(hole_sources, a_mistake_is_reported_at_its_place_and_no_package_is_written)
{
    struct {
        std::string find, replace, message;
    } cases[] = {
        {"par 2", "par two", "hole1.hole:2:5: par must be a number"},
        {"g grass\n", "g grss\n", "hole1.hole:7:3: unknown ground 'grss'"},
        {"o grass post", "o grass post sideways", "hole1.hole:9:14: unknown extra 'sideways'"},
        {". T g o ~ .", ". T g o ? .", "hole1.hole:14:9: '?' is not in the legend"},
        {". g g g C .", ". g g g g .", "the hole needs exactly one cup"},
        {"T grass tee", "T grass", "the hole needs exactly one tee"},
        {"~ water animated", "~ slope right raised", "hole1.hole:10:3: a slope rises from the ground"},
        {"aim 0\n", "", "the hole has no aim"},
    };
    for (const auto& c : cases) {
        std::string source = good_source;
        source.replace(source.find(c.find), c.find.size(), c.replace);
        std::string output;
        EXPECT_NE(make(source, &output), 0) << c.message;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_FALSE(fs::exists(folder / "out.gpk")) << c.message;
    }
}

TEST_F(hole_sources, a_source_becomes_a_map_and_a_sheet_whose_codes_fit_the_ball)
{
    std::string output;
    ASSERT_EQ(make(good_source, &output), 0) << output;
    std::ifstream in(folder / "out.gpk", std::ios::binary);
    auto members = tar_members(bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ASSERT_EQ(members.count("hole1.txt"), 1u);
    ASSERT_EQ(members.count("hole1.png"), 1u);

    const bytes& text = members["hole1.txt"];
    g_hole_map map;
    ASSERT_EQ(map.parse_map(reinterpret_cast<const char*>(text.data()), static_cast<int>(text.size())), 0)
        << std::string(text.begin(), text.end());
    EXPECT_EQ(map.par(), 2);
    EXPECT_EQ(map.size(), 6); // at least 5 cells, even
    EXPECT_EQ(map.tee_column(), 1);
    EXPECT_EQ(map.tee_row(), 1);
    EXPECT_EQ(map.aim(), 0);
    EXPECT_STREQ(map.tile_sheet_name(), "hole1.png");
    EXPECT_EQ(cell_kind(map.cell(4, 1)), 2); // the animated water
    EXPECT_EQ(cell_kind(map.cell(0, 0)) * 16 + cell_column(map.cell(0, 0)), 0); // outside: block (0, 0)

    sheet s;
    ASSERT_TRUE(decode(members["hole1.png"], s));
    ASSERT_EQ(s.width, 16 * 212);
    ASSERT_GE(s.height, 3 * 212);
    EXPECT_EQ(s.rgb(0, 0), 0xFF00FFu);

    // A ball resting at the cup's centre lies wholly over cup codes: its picture is a disc of
    // about 9 pixels round a point 7 pixels above the cell's centre (106, 159) in the block.
    std::uint32_t cup = map.cell(4, 2);
    int bx = 212 * cell_column(cup), by = 212 * cell_kind(cup);
    for (int y = -9; y <= 9; ++y)
        for (int x = -9; x <= 9; ++x)
            if (x * x + y * y <= 81) {
                int c = s.code(bx + 106 + x, by + 152 + y);
                EXPECT_TRUE(c == 64 || c == 65) << x << "," << y << ": " << c;
            }
    // The post is coded as a wall all round its foot, in the block of its cell.
    std::uint32_t post = map.cell(3, 1);
    int px = 212 * cell_column(post), py = 212 * cell_kind(post);
    int walls = 0, feet = 0;
    for (int y = 0; y < 212; ++y)
        for (int x = 0; x < 212; ++x) {
            int c = s.code(px + x, py + y);
            walls += c >= 76;
            feet += c == 32;
        }
    EXPECT_GT(walls, 100);
    EXPECT_GT(feet, 20);
    // Every animation frame carries the same codes and shows a different picture.
    int changed = 0;
    for (int f = 1; f < 16; ++f)
        for (int y = 0; y < 212; ++y)
            for (int x = 0; x < 212; ++x) {
                ASSERT_EQ(s.code(212 * f + x, 424 + y), s.code(x, 424 + y)) << f;
                changed += s.rgb(212 * f + x, 424 + y) != s.rgb(x, 424 + y);
            }
    EXPECT_GT(changed, 15 * 1000);
}

TEST_F(hole_sources, balls_on_ramps_between_walls_stay_on_the_course)
{
    // A wall's picture hides the floor behind it, and a ball on a slope sees the slope only
    // through its codes: every ball played from anywhere near the ramps, in every direction,
    // must come to rest on the course (or in the cup).
    std::string output;
    ASSERT_EQ(make(ramp_source, &output), 0) << output;
    std::ifstream in(folder / "out.gpk", std::ios::binary);
    auto members = tar_members(bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    sheet s;
    ASSERT_TRUE(decode(members["hole1.png"], s));
    const struct {
        int column, row;
        int slope; // downhill heading, -1 for level ground
    } starts[] = {{2, 2, -1}, {3, 2, 180}, {4, 2, -1}, {4, 3, 90}, {4, 4, -1}, {3, 4, -1}};
    const int offsets[5][2] = {{0, 0}, {-300, -300}, {300, -300}, {-300, 300}, {300, 300}};
    int strokes = 0, escapes = 0;
    for (int kind : {ball_normal, ball_light, ball_heavy}) {
        sheet_hole hole(kind, members["hole1.txt"], s);
        for (const auto& c : starts) {
            for (const auto& o : offsets) {
                int z = cell_level(hole.cell(c.column, c.row)) * 159;
                if (c.slope >= 0) {
                    double down = c.slope * M_PI / 180;
                    z = static_cast<int>(std::lround(159 * (0.5 - (o[0] * std::cos(down) + o[1] * std::sin(down)) / 1060)));
                }
                for (int aim = 0; aim < 360; aim += 20) {
                    for (int power : {96, 256}) {
                        hole.place_ball(1060 * c.column + o[0], 1060 * c.row + o[1], z);
                        hole.clear_carried_state();
                        hole.set_aim(aim);
                        hole.set_power(power);
                        hole.begin_stroke();
                        int ticks = 0;
                        while (hole.step() && !hole.holed() && ticks < 5000)
                            ++ticks;
                        ++strokes;
                        // A ball that rests off the course is put back where it was struck: it
                        // still got out.
                        g_ball_place end = hole.put_back() ? hole.off_course_rest()
                                                           : g_ball_place{hole.ball().x, hole.ball().y, hole.ball().z};
                        if (hole.put_back() || hole.off_course(end.x, end.y) || ticks == 5000) {
                            if (++escapes <= 5)
                                ADD_FAILURE() << "ball " << kind << " from cell " << c.column << "," << c.row << " offset "
                                              << o[0] << "," << o[1] << " aim " << aim << " power " << power
                                              << " ends at " << end.x << "," << end.y << "," << end.z
                                              << (ticks == 5000 ? ", still rolling" : "");
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(escapes, 0) << "of " << strokes << " strokes";
}

} // namespace
