/*
 * Tests g_hole_map's text parser and read_map, which accept a map by returning 0 and reject it
 * with a code such as 107. It also tests the cell accessors, the world positions derived from the
 * tee and the exit, the cup lookup over a surface-code sheet, and g_hole_geometry's cell and
 * picture mappings. map_text builds valid maps whose header or separators each case can change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "g_hole_map.h"

namespace {

// A map text with n rows of n plain cells ("00a"), separated as given.
std::string map_text(int n, const std::string& tee = "1,1,0", const std::string& exit = "2,2,50,0",
                     const std::string& separator = " ", const std::string& eol = "\n", const std::string& par = "3")
{
    // The line order is par, tile sheet name, size N, tee "column,row,angle", exit
    // "column,row,p,b", and then N rows of N cells.
    std::string text = par + eol + "sheet.png" + eol + std::to_string(n) + eol + tee + eol + exit + eol;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i)
            text += (i == 0 ? "" : separator) + std::string("00a");
        text += eol;
    }
    return text;
}

int parse(const std::string& text, g_hole_map& map)
{
    return map.parse_map(text.data(), static_cast<int>(text.size()));
}

int parse(const std::string& text)
{
    g_hole_map map;
    return parse(text, map);
}

} // namespace

TEST(hole_map, header_and_row_rules)
{
    std::string five = map_text(5);
    std::string short_row = five;
    // Drops the last cell of the last row, so that row has N - 1 cells while the line feed stays.
    short_row.replace(short_row.rfind("00a\n"), 4, "\n");
    struct {
        const char* what;
        std::string text;
        int result;
    } cases[] = {
        {"N = 5", map_text(5), 0},
        {"N = 30", map_text(30), 0},
        {"N = 4", map_text(4), 107},
        {"N = 31", map_text(31), 107},
        {"tee column N", map_text(5, "5,1,0"), 107},
        {"tee row N", map_text(5, "1,5,0"), 107},
        {"exit column N", map_text(5, "1,1,0", "5,2,50,0"), 107},
        {"exit row N", map_text(5, "1,1,0", "2,5,50,0"), 107},
        {"p = 0", map_text(5, "1,1,0", "2,2,0,0"), 0},
        {"p = 100", map_text(5, "1,1,0", "2,2,100,0"), 0},
        {"p = 101", map_text(5, "1,1,0", "2,2,101,0"), 107},
        {"cells without spaces", map_text(5, "1,1,0", "2,2,50,0", ""), 0},
        {"cells with a tab", map_text(5, "1,1,0", "2,2,50,0", "\t"), 107},
        {"CRLF lines", map_text(5, "1,1,0", "2,2,50,0", " ", "\r\n"), 0},
        {"par with words", map_text(5, "1,1,0", "2,2,50,0", " ", "\n", "3 holes"), 0},
        {"par 0", map_text(5, "1,1,0", "2,2,50,0", " ", "\n", "0"), 107},
        {"missing final line feed", five.substr(0, five.size() - 1), 107},
        {"short row", short_row, 107},
        {"empty", "", 107},
        {"header only", "3\nsheet.png\n", 107},
        {"tee without commas", map_text(5, "1 1 0"), 107},
        {"long tile sheet name", "3\n" + std::string(260, 'x') + "\n5\n1,1,0\n2,2,50,0\n", 107},
    };
    // These cases pin the accepted ranges: N from 5 to 30, tee and exit coordinates below N, p
    // from 0 to 100, and a par above 0. Cells may be joined by spaces or by nothing, but not by
    // tabs. Every line, the last one included, must end in a line feed.
    for (auto& c : cases)
        EXPECT_EQ(parse(c.text), c.result) << c.what;
}

TEST(hole_map, cells_and_derived_values)
{
    // Each cell is three characters: the first digit gives the level, the second the kind (0 to
    // 3), and the letter the block column (a to p, 0 to 15, either case). So "00p" has column 15,
    // and "10A" has column 0.
    std::string text = "4\nsheet.png\n5\n1,1,270\n3,4,50,0\n"
                       "00a 01b 02c 03d 00p 00a\n" // an extra cell is ignored
                       "10A 20a 30a 40a 50a\n"
                       "00a 00a 00a 00a 00a\n"
                       "00a 00a 00a 00a 00a\n"
                       "00a 00a 00a 00a 00a\n";
    g_hole_map map;
    ASSERT_EQ(parse(text, map), 0);
    EXPECT_EQ(map.par(), 4);
    EXPECT_STREQ(map.tile_sheet_name(), "sheet.png");
    EXPECT_EQ(map.size(), 5);
    EXPECT_EQ(map.aim(), 0);
    EXPECT_EQ(cell_kind(map.cell(3, 0)), 3);
    EXPECT_EQ(cell_column(map.cell(3, 0)), 3);
    EXPECT_EQ(cell_column(map.cell(4, 0)), 15);
    EXPECT_EQ(cell_column(map.cell(0, 1)), 0);
    int levels[] = {1, 2, 3, 0, 1}; // digits 1 2 3 4 5 keep their two low bits
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cell_level(map.cell(i, 1)), levels[i]) << i;
    // The tee is cell (1, 1), the "20a" cell, whose level of 2 gives a start height of 2 * 159.
    // Each cell is 1060 units across.
    EXPECT_EQ(map.start_x(), 1060);
    EXPECT_EQ(map.start_y(), 1060);
    EXPECT_EQ(map.start_z(), 159 * 2);
    // p = 50 and b = 0: 4 units behind the centre of cell (3, 4) along 270 degrees.
    EXPECT_EQ(map.exit_x(), 3 * 1060);
    EXPECT_EQ(map.exit_y(), 4 * 1060 - 4);
    EXPECT_EQ(map.exit_angle(), 0);
}

TEST(hole_map, aim_and_exit_positions)
{
    struct {
        std::string tee, exit;
        int aim, exit_x, exit_y;
    } cases[] = {
        {"0,0,0", "2,2,0,0", 90, 2120, 2120 - 530},
        {"0,0,270", "2,2,100,0", 0, 2120, 2120 + 530},
        {"0,0,90", "2,2,0,90", 180, 2120 + 530, 2120},
    };
    for (auto& c : cases) {
        g_hole_map map;
        ASSERT_EQ(parse(map_text(5, c.tee, c.exit), map), 0) << c.tee << " " << c.exit;
        EXPECT_EQ(map.aim(), c.aim) << c.tee;
        EXPECT_EQ(map.exit_x(), c.exit_x) << c.exit;
        EXPECT_EQ(map.exit_y(), c.exit_y) << c.exit;
    }
}

// The expected turn is (angle mod 360 + 90) mod 360. For example, 2147483647 mod 360 = 127, and
// 127 + 90 = 217; -2147483648 gives -128 + 90 + 360 = 322. Adding 90 to 2147483647 directly would
// overflow int.
TEST(hole_map, aim_and_exit_heading_stay_in_a_turn_for_any_angle)
{
    // Tee and exit take the same angle from the file, and both turn it by 90 degrees.
    struct {
        const char* angle;
        int turned;
    } cases[] = {
        {"-200", 250}, {"-90", 0},        {"-91", 359},        {"-1", 89},
        {"-360", 90},  {"-450", 0},       {"-100000", 170},    {"629", 359},
        {"630", 0},    {"2147483647", 217}, {"-2147483648", 322},
    };
    for (auto& c : cases) {
        g_hole_map map;
        std::string angle = c.angle;
        ASSERT_EQ(parse(map_text(5, "1,1," + angle, "2,2,100," + angle), map), 0) << angle;
        EXPECT_EQ(map.aim(), c.turned) << angle;
        EXPECT_EQ(map.exit_heading(), c.turned) << angle;
        // The exit point lies 530 units ahead of the cell centre along the exit heading.
        double radians = c.turned * M_PI / 180.0;
        EXPECT_NEAR(map.exit_x(), 2120 + 530 * std::cos(radians), 1.0) << angle;
        EXPECT_NEAR(map.exit_y(), 2120 + 530 * std::sin(radians), 1.0) << angle;
    }
}

TEST(hole_map, kinds_above_three_are_rejected)
{
    std::string text = map_text(5);
    text.replace(text.rfind("00a"), 3, "04a");
    EXPECT_EQ(parse(text), 107);
}

TEST(hole_map, cup_cell)
{
    g_hole_map map;
    std::string text = map_text(6);
    text.replace(text.rfind("00a"), 3, "01c"); // cell (5, 5) shows block (2, 1)
    ASSERT_EQ(parse(text, map), 0);
    // Four 212-pixel blocks wide and tall: enough rows to reach row 1 of blocks and columns for
    // blocks 0 to 3.
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(212 * 4) * 212 * 4, 0);
    int column, row;
    // With no cup codes anywhere, this 6-cell map reports cell (3, 3).
    map.find_cup_cell(codes.data(), 212 * 4, 212 * 4, &column, &row);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 3);
    // A cup pixel in a block no cell uses changes nothing.
    codes[static_cast<std::size_t>(212 * 2 + 10) * 212 * 4 + 212 * 3 + 10] = 64;
    map.find_cup_cell(codes.data(), 212 * 4, 212 * 4, &column, &row);
    EXPECT_EQ(column, 3);
    // A cup front pixel in block (2, 1).
    codes[static_cast<std::size_t>(212 + 100) * 212 * 4 + 212 * 2 + 50] = 65;
    map.find_cup_cell(codes.data(), 212 * 4, 212 * 4, &column, &row);
    EXPECT_EQ(column, 5);
    EXPECT_EQ(row, 5);
}

TEST(hole_map, read_map_passes_resource_codes_on)
{
    g_hole_map map;
    EXPECT_EQ(map.read_map("/nonexistent/hole1.txt"), 104);
    auto path = std::filesystem::temp_directory_path() / "brindlemoor_test_hole.txt";
    // The temporary stream is destroyed, and so flushed and closed, at the end of this statement,
    // before read_map opens the file.
    std::ofstream(path, std::ios::binary) << map_text(7);
    EXPECT_EQ(map.read_map(path.c_str()), 0);
    EXPECT_EQ(map.size(), 7);
    // Opening with trunc leaves an empty file, which read_map reports as 106, unlike a missing
    // file (104).
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    g_hole_map empty;
    EXPECT_EQ(empty.read_map(path.c_str()), 106);
}

TEST(hole_geometry, mappings_agree_with_each_other)
{
    for (int n : {5, 30}) {
        g_hole_geometry geo(n);
        EXPECT_EQ(geo.origin_x(), 106 - 106 * n);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                // Every cell's reference point must map back to the same cell, and must equal the
                // picture point of the cell's world position at height 0.
                g_map_point r = geo.cell_reference(i, j);
                EXPECT_EQ(geo.cell_at(r.x, r.y), (g_cell_index{i, j}));
                EXPECT_EQ(geo.map_point(g_hole_geometry::cell_world(i), g_hole_geometry::cell_world(j), 0), r);
            }
        }
    }
    g_hole_geometry geo(5);
    // Height lifts the picture; sprites stand half a diamond above their point.
    EXPECT_EQ(geo.map_point(1060, 2120, 159), (g_map_point{-106 + 424, 159 - 53}));
    EXPECT_EQ(geo.sprite_origin(1060, 2120, 0), (g_map_point{318, 159 - 53}));
    EXPECT_EQ(g_hole_geometry::block_origin({318, 159}), (g_map_point{318, 53}));
    EXPECT_EQ(geo.view_point(0, 0), (g_map_point{424 + 106, 106}));
    // Truncation toward zero, as the simulation needs it.
    EXPECT_EQ(geo.map_point(-5, 0, 0).x, 0 + 424);
}
