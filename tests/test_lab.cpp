#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "g_power_bar.h"
#include "model3ds_shapes.h"
#include "model3ds_writer.h"
#include "png_writer.h"
#include "tar_writer.h"

namespace {

namespace fs = std::filesystem;

// Blocks a to e: plain ground, then walls facing +y, -y, -x and +x; block f: a cup.
const int block_codes[6] = {0, 165, 255, 120, 210, 0};
constexpr int cup_block = 5;

// An empty sheet of one row of blocks, every pixel clear.
png_picture blank_sheet(int blocks)
{
    png_picture p;
    p.width = 212 * blocks;
    p.height = 212;
    p.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
    p.samples.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    return p;
}

// Whether a pixel of a block lies on the cell's floor diamond.
bool on_floor(int bx, int y)
{
    return std::abs(bx - 106) * 53 + std::abs(y - 159) * 106 <= 106 * 53;
}

std::string corridor_sheet()
{
    png_picture p = blank_sheet(6);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int c = x / 212, bx = x % 212;
            bool floor = on_floor(bx, y);
            std::uint8_t* s = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * 4];
            s[0] = floor ? static_cast<std::uint8_t>(60 + 30 * c) : 255;
            s[1] = floor ? 150 : 0;
            s[2] = floor ? 80 : 255;
            s[3] = floor ? static_cast<std::uint8_t>(block_codes[c]) : 0;
            int dy = 2 * (y - 159);
            if (c == cup_block && (bx - 106) * (bx - 106) + dy * dy <= 34 * 34) {
                s[0] = s[1] = s[2] = 20;
                s[3] = 64;
            }
        }
    }
    return encode_png(p);
}

// Block a: plain ground; block b: a pond with a wall along its back-right edge (outward normal
// 90 degrees), the wall's band 8 pixels deep and the water everywhere in front of it.
std::string pond_sheet()
{
    png_picture p = blank_sheet(2);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            int c = x / 212, bx = x % 212;
            bool floor = on_floor(bx, y);
            // Distance in pixels below the back-right edge, from (106, 106) to (212, 159).
            double below = (y - 106) - (bx - 106) / 2.0;
            std::uint8_t code = c == 0 || !floor ? 0 : below < 8 ? 165 : 72;
            std::uint8_t* s = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * 4];
            s[0] = floor ? static_cast<std::uint8_t>(60 + 100 * c) : 255;
            s[1] = floor ? 150 : 0;
            s[2] = floor ? 80 : 255;
            s[3] = floor ? code : 0;
        }
    }
    return encode_png(p);
}

// The corridor with a cup three cells from the tee.
std::string corridor_map(bool with_cup = false)
{
    std::string text = "3\nsheet.png\n10\n1,5,270\n2,2,50,0\n";
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            const char* c = "00a";
            if (j == 4)
                c = "00b";
            else if (j == 6)
                c = "00c";
            else if (i == 9)
                c = "00d";
            else if (i == 0)
                c = "00e";
            else if (with_cup && i == 4 && j == 5)
                c = "00f";
            text += std::string(c) + " ";
        }
        text += "\n";
    }
    return text;
}

// Open ground without walls: block b, the middle three by three cells of a grid of block a, the
// ground outside; the tee in the middle.
std::string open_ground_map()
{
    return "3\nopen.png\n5\n2,2,270\n2,2,50,0\n00a 00a 00a 00a 00a\n00a 00b 00b 00b 00a\n00a 00b 00b 00b 00a\n"
           "00a 00b 00b 00b 00a\n00a 00a 00a 00a 00a\n";
}

// The command's output; its exit status goes to status when given.
std::string run(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int code = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    return output;
}

class lab_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("brindlemoor_lab_" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "sheet.png", std::ios::binary) << corridor_sheet();
        std::ofstream(folder / "corridor.txt", std::ios::binary) << corridor_map();
        std::ofstream(folder / "bases.png", std::ios::binary) << corridor_sheet();
        model3ds::scene ball;
        ball.meshes.push_back(model3ds::sphere("ball", 40, 24, 32));
        for (std::size_t i = 2; i < ball.meshes[0].vertices.size(); i += 3)
            ball.meshes[0].vertices[i] += 40;
        std::ofstream(folder / "ball.3ds", std::ios::binary) << model3ds::write(ball);
        lab = std::string(BRINDLEMOOR_BUILD_DIR) + "/brindlemoor-lab --data " + folder.string() + " ";
    }

    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder, error);
    }

    fs::path folder;
    std::string lab;
};

} // namespace

TEST_F(lab_test, a_shot_down_a_corridor_is_the_same_every_run)
{
    std::string command = lab + "shot corridor.txt --aim 0 --power 180 --trace 2>&1";
    std::string first = run(command), second = run(command);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("result: rest"), std::string::npos) << first;
    EXPECT_NE(first.find("start: 1060,5300,0"), std::string::npos) << first;
    // Straight along +x between the walls: y never changes.
    EXPECT_NE(first.find("end: "), std::string::npos);
    EXPECT_NE(first.find(",5300,0\nresult"), std::string::npos) << first;
}

TEST_F(lab_test, a_hard_shot_bounces_off_the_far_wall)
{
    std::string out = run(lab + "shot corridor.txt --aim 0 --power 256 --ball light 2>&1");
    EXPECT_NE(out.find("events: wall"), std::string::npos) << out;
}

TEST_F(lab_test, map_errors_and_render)
{
    std::ofstream(folder / "bad.txt") << "3\nsheet.png\n4\n";
    std::string out = run(lab + "map bad.txt 2>&1");
    EXPECT_NE(out.find("result: 107"), std::string::npos) << out;
    EXPECT_NE(out.find("grid size"), std::string::npos) << out;
    std::string png = (folder / "out.png").string();
    out = run(lab + "render corridor.txt " + png + " --ball 1060,5300,0 2>&1");
    EXPECT_NE(out.find("size: 2120 x 1060"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(png));
}

TEST_F(lab_test, maps_from_a_package_report_headings_within_a_turn)
{
    std::string map = corridor_map();
    const std::string header = "1,5,270\n2,2,50,0\n";
    map.replace(map.find(header), header.size(), "1,5,-200\n2,2,50,-91\n");
    std::string package = (folder / "maps.gpk").string();
    std::ofstream(package, std::ios::binary) << tar_member("turned.txt", map) + std::string(1024, '\0');
    int status = -1;
    std::string out = run(lab.substr(0, lab.find("--data")) + "--data " + package + " map turned.txt 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("aim: 250\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exit_heading: 359\n"), std::string::npos) << out;
}

TEST_F(lab_test, packages_are_listed_as_the_game_reads_them)
{
    // A size field after a tab, and no end block.
    std::string tabbed = tar_header("tabbed.txt", 0);
    std::memcpy(&tabbed[124], "\t0000000005", 11);
    std::string package = (folder / "listed.gpk").string();
    std::ofstream(package, std::ios::binary) << tar_member("dir", "", '5') + tabbed + "fives" + std::string(507, '\0') +
                                                    tar_member("after.txt", "after");
    int status = -1;
    std::string out = run(lab + "package " + package + " 2>&1", &status);
    EXPECT_EQ(out, "# type size name\n5 0 dir\n0 5 tabbed.txt\n0 5 after.txt\nend: result 106\nentries: 3\n");
    EXPECT_EQ(status, 1);
    out = run(lab + "package " + package + " after.txt 2>&1", &status);
    EXPECT_EQ(out, "member: after.txt\nresult: 0\noffset: 2048\nsize: 5\n");
    EXPECT_EQ(status, 0);
    out = run(lab + "package " + package + " missing.txt 2>&1", &status);
    EXPECT_EQ(out, "member: missing.txt\nresult: 106\n");
    EXPECT_EQ(status, 1);
}

TEST_F(lab_test, walls_report_shots_through_a_wall_and_how_far_from_its_base_the_ball_turns)
{
    std::string masks = (folder / "masks.txt").string();
    std::string out = run(lab + "ball-masks --out " + masks + " 2>&1");
    ASSERT_NE(out.find("masks: "), std::string::npos) << out;
    // Stored pictures read back as they were rendered.
    out = run(lab + "ball-masks --check " + masks + " 2>&1");
    EXPECT_NE(out.find("differing_pixels: 0\n"), std::string::npos) << out;

    // Walls coded over the whole floor hold the ball where they face the viewer; one that faces
    // up the screen lets some shots run on over it, as the ball's own cells take no notice of it.
    out = run(lab + "walls sheet.png --masks " + masks + "; echo status $? 2>&1");
    for (const char* line : {"block 1,0: normals 90, shots ", "block 4,0: normals 0, shots "}) {
        std::size_t at = out.find(line);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.substr(at, out.find('\n', at) - at).find("through 0,"), std::string::npos) << out;
    }
    EXPECT_NE(out.find("through: block 3,0 ball "), std::string::npos) << out;
    EXPECT_EQ(out.find("through: block 1,0"), std::string::npos) << out;
    EXPECT_NE(out.find("blocks: 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("worst_turn: "), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
}

TEST_F(lab_test, walls_beside_water_hold_every_shot_after_one_that_sank)
{
    // Most shots at the pond's wall cross the water first and sink; each shot starts afresh, so
    // none of them begins where the sinking one left the ball.
    std::string masks = (folder / "masks.txt").string();
    run(lab + "ball-masks --out " + masks + " 2>&1");
    std::ofstream(folder / "pond.png", std::ios::binary) << pond_sheet();
    std::string out = run(lab + "walls pond.png --masks " + masks + " 2>&1; echo status $?");
    EXPECT_NE(out.find("block 1,0: normals 90, shots "), std::string::npos) << out;
    EXPECT_NE(out.find("through: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status 0"), std::string::npos) << out;
}

TEST_F(lab_test, escapes_counts_balls_that_were_put_back_after_resting_off_the_course)
{
    // Open ground without walls: block b is the course, the middle cells of a grid of block a,
    // the ground outside. Hard strokes roll off it; the simulation puts those balls back where
    // they were struck, and the check still finds every one and lists where it rested.
    std::string masks = (folder / "masks.txt").string();
    run(lab + "ball-masks --out " + masks);
    std::ofstream(folder / "open.png", std::ios::binary) << encode_png(blank_sheet(2));
    std::ofstream(folder / "open.txt", std::ios::binary) << open_ground_map();
    std::string out = run(lab + "escapes open.txt --masks " + masks + " 2>&1; echo status $?");
    EXPECT_NE(out.find("map: open.txt starts 45 strokes 7290 holed 0 escaped "), std::string::npos) << out;
    EXPECT_EQ(out.find("escaped 0 "), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;
    std::size_t at = out.find("escape: ");
    ASSERT_NE(at, std::string::npos) << out;
    // The listed rest lies beyond the course: off the middle cells 1 to 3.
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + out.find(" ends at ", at), " ends at %d,%d", &x, &y), 2) << out;
    int i = (x + 530) / 1060, j = (y + 530) / 1060;
    EXPECT_TRUE(x < 530 || y < 530 || i > 3 || j > 3) << out;
}

TEST_F(lab_test, escapes_reports_places_that_no_stroke_gets_the_ball_out_of)
{
    // On open ground a cell and a half from every edge, a firm stroke rolls off and comes back and
    // a soft one stops short: no stroke takes the ball half a cell, so every place is a trap.
    std::string masks = (folder / "masks.txt").string();
    run(lab + "ball-masks --out " + masks);
    std::ofstream(folder / "open.png", std::ios::binary) << encode_png(blank_sheet(2));
    std::ofstream(folder / "open.txt", std::ios::binary) << open_ground_map();
    std::string out = run(lab + "escapes open.txt --masks " + masks + " 2>&1; echo status $?");
    EXPECT_NE(out.find("trap: ball 0 at "), std::string::npos) << out;
    EXPECT_EQ(out.find(" traps 0 "), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;

    // In a walled lane three cells long the ball gets out of every place it is left in.
    std::ofstream(folder / "sheet.png", std::ios::binary) << corridor_sheet();
    std::ofstream(folder / "lane.txt", std::ios::binary)
        << "3\nsheet.png\n5\n2,2,270\n2,2,50,0\n00a 00a 00a 00a 00a\n00b 00b 00b 00b 00b\n00e 00a 00a 00a 00d\n"
           "00c 00c 00c 00c 00c\n00a 00a 00a 00a 00a\n";
    out = run(lab + "escapes lane.txt --masks " + masks + " 2>&1; echo status $?");
    EXPECT_NE(out.find(" traps 0 (0 0 0)\n"), std::string::npos) << out;
}

TEST_F(lab_test, solve_finds_strokes_that_the_proof_check_replays)
{
    std::string masks = (folder / "masks.txt").string();
    run(lab + "ball-masks --out " + masks);
    std::ofstream(folder / "hole7.txt", std::ios::binary) << corridor_map(true);
    std::string out = run(lab + "solve hole7.txt --masks " + masks + " 2>/dev/null; echo status $?");
    ASSERT_NE(out.find("status 0"), std::string::npos) << out;
    // Straight down the corridor into the cup: one stroke for every ball.
    std::string proofs;
    for (const char* ball : {"0", "1", "2"}) {
        std::size_t at = out.find(std::string("proof ") + ball + " ");
        ASSERT_NE(at, std::string::npos) << out;
        proofs += out.substr(at, out.find('\n', at) + 1 - at);
        EXPECT_NE(out.find(std::string("shortest ") + ball + " 1\n"), std::string::npos) << out;
    }
    EXPECT_EQ(out.find("endless:"), std::string::npos) << out;

    // From a start beyond the cup, the one stroke goes back the way it came.
    std::string back = run(lab + "solve hole7.txt --ball normal --from 6360,5300,0 --masks " + masks +
                           " 2>/dev/null; echo status $?");
    ASSERT_NE(back.find("shortest 0 1\n"), std::string::npos) << back;
    int there = std::atoi(proofs.c_str() + proofs.find("proof 0 ") + 8);
    int turned = std::atoi(back.c_str() + back.find("proof 0 ") + 8);
    int turn = (there - turned + 360) % 360;
    EXPECT_GE(std::min(turn, 360 - turn), 90) << proofs << back;
    // Of the strokes that hole from there (banks off the corridor's walls among them), the one
    // kept is the plainest: straight at the cup, at the softest power that gets there.
    EXPECT_EQ(turned, 180) << back;
    std::string lip = run(lab + "solve hole7.txt --ball normal --from 4440,5300,0 --masks " + masks + " 2>/dev/null");
    EXPECT_NE(lip.find("proof 0 180," + std::to_string(g_power_bar::min_power) + "\n"), std::string::npos) << lip;

    fs::path holes = folder / "holes";
    fs::create_directories(holes);
    auto check = [&](const std::string& source) {
        std::ofstream(holes / "hole7.hole", std::ios::binary) << source;
        return run(lab + "proofs " + holes.string() + " --masks " + masks + " 2>&1; echo status $?");
    };
    out = check("# the corridor\npar 2\n" + proofs);
    EXPECT_NE(out.find("faults: 0\nstatus 0"), std::string::npos) << out;

    // The par follows the normal ball: with a normal ball that needs two strokes (a nudge back
    // first), par 4 holds although the other balls need one; par 4 over one stroke does not.
    std::string normal_in_two = proofs;
    normal_in_two.replace(0, normal_in_two.find(' ', 6) + 1, "proof 0 180,10 ");
    out = check("par 4\nshortest 0 2\n" + normal_in_two);
    EXPECT_NE(out.find("hole: hole7.hole par 4 shortest 2 1 1 proofs 3\nholes: 1\nfaults: 0\nstatus 0"),
              std::string::npos)
        << out;
    out = check("par 4\n" + proofs);
    EXPECT_NE(out.find("fault: hole7.hole: par 4 does not follow the normal ball: it is holed in 1 strokes, so the "
                       "par must be 1 to 3"),
              std::string::npos)
        << out;

    // A proof that stops short of the cup.
    std::string weak = proofs;
    weak.replace(weak.find(',') + 1, weak.find('\n') - weak.find(',') - 1, "10");
    out = check("par 2\n" + weak);
    EXPECT_NE(out.find("fault: hole7.hole: the proof of line 2 (ball 0): the ball rests at"), std::string::npos) << out;
    EXPECT_NE(out.find("status 1"), std::string::npos) << out;

    // Every power the solver prints is one the power bar gives; a proof with another one
    // could never be played.
    for (std::size_t at = proofs.find(','); at != std::string::npos; at = proofs.find(',', at + 1))
        EXPECT_TRUE(g_power_bar::can_give(std::atoi(proofs.c_str() + at + 1))) << proofs;
    std::string unplayable = proofs;
    unplayable.replace(unplayable.find(',') + 1, unplayable.find('\n') - unplayable.find(',') - 1, "252");
    out = check("par 2\n" + unplayable);
    EXPECT_NE(out.find("fault: hole7.hole: line 2: a stroke's power must be one the power bar gives"), std::string::npos)
        << out;
}
