/*
 * Checks each .hole source in a folder by replaying its recorded proofs and comparing stroke
 * counts with its par. read_record keeps only the par, proof and shortest lines; lab_proofs then
 * loads the matching map's sheet, replays every proof from the start position with one
 * lab_stroke_hole per proof, and keeps the fewest strokes that hole each ball. Those counts, or
 * the recorded shortest counts where given, are checked against the par. Each problem prints one
 * fault line, and the command returns 1 if any occurred.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "g_power_bar.h"
#include "lab_stroke_hole.h"

namespace {

namespace fs = std::filesystem;

constexpr int balls = 3;

struct recorded_proof {
    // Ball kind, 0 to 2, and the source line of the proof, used in fault messages.
    int ball = 0;
    int line = 0;
    std::vector<std::pair<int, int>> strokes;
};

// What a hole source records about its play: par, proofs and the shortest counts found.
struct hole_record {
    int par = 0;
    std::vector<recorded_proof> proofs;
    // Zero means no shortest line was given for that ball.
    int shortest[balls] = {0, 0, 0};
};

// Reads the lines of a hole source that concern play; every other line is the generator's.
bool read_record(const fs::path& file, hole_record& record, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot open";
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::istringstream words(text);
        std::string key;
        words >> key;
        auto fail = [&](const char* why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (key == "par") {
            // A repeated par or shortest line overwrites the earlier value.
            if (!(words >> record.par) || record.par < 1)
                return fail("par must be a number of strokes");
        } else if (key == "proof") {
            recorded_proof p;
            p.line = number;
            if (!(words >> p.ball) || p.ball < 0 || p.ball >= balls)
                return fail("a proof starts with the ball kind, 0 to 2");
            std::string stroke;
            while (words >> stroke) {
                int aim, power, used = 0;
                // %n checks that the whole word was used: "30,128" gives used 6 and passes, while
                // "30,128x" stops at 6 of 7 characters and fails.
                if (std::sscanf(stroke.c_str(), "%d,%d%n", &aim, &power, &used) != 2 ||
                    used != static_cast<int>(stroke.size()) || aim < 0 || aim > 359 || power < 0 || power > 256)
                    return fail("a stroke is AIM,POWER with aim 0 to 359 and power 0 to 256");
                if (!g_power_bar::can_give(power))
                    return fail("a stroke's power must be one the power bar gives: 10, 18, ..., 250 rising or 256, 248, ..., 16 falling");
                p.strokes.emplace_back(aim, power);
            }
            if (p.strokes.empty())
                return fail("a proof needs at least one stroke");
            record.proofs.push_back(p);
        } else if (key == "shortest") {
            int ball, count;
            if (!(words >> ball >> count) || ball < 0 || ball >= balls || count < 1)
                return fail("shortest takes a ball kind, 0 to 2, and a stroke count");
            record.shortest[ball] = count;
        }
    }
    // par stays 0 only when no par line was read, since a par below 1 already failed above.
    if (record.par == 0)
        return (error = "no par line", false);
    return true;
}

} // namespace

int lab_proofs(const std::string& folder, const std::string& stored_masks)
{
    std::error_code error;
    std::vector<fs::path> files;
    // Only .hole files are taken; a folder that cannot be read sets error instead of throwing.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
        if (e.path().extension() == ".hole")
            files.push_back(e.path());
    if (error) {
        std::printf("error: cannot read the folder %s\n", folder.c_str());
        return 1;
    }
    // Sorted so holes are checked and printed in name order.
    std::sort(files.begin(), files.end());
    lab_ball_masks masks;
    // The masks are loaded once and shared by every proof's stroke hole.
    if (lab_load_ball_masks(stored_masks, masks) != 0)
        return 1;

    int faults = 0;
    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        auto fault = [&](const std::string& why) {
            std::printf("fault: %s: %s\n", name.c_str(), why.c_str());
            ++faults;
        };
        hole_record record;
        std::string why;
        if (!read_record(file, record, why)) {
            fault(why);
            continue;
        }
        // The map shares the source's stem: a source named h01.hole is played on h01.txt.
        std::string map = file.stem().string() + ".txt";
        lab_sheet sheet;
        if (lab_load_sheet(map, sheet) != 0) {
            fault("its map " + map + " cannot be played");
            continue;
        }
        // The fewest strokes each ball is known to need: the search's count, else the proof's.
        int best[balls] = {0, 0, 0};
        for (const recorded_proof& p : record.proofs) {
            lab_stroke_hole hole(p.ball, masks);
            if (hole.load(map, sheet) != 0) {
                fault("its map " + map + " cannot be played");
                // After a load failure the remaining proofs are skipped, but the par checks below
                // still run.
                break;
            }
            hole.place_ball(hole.start_x(), hole.start_y(), hole.start_z());
            lab_stroke_end end = lab_stroke_end::rest;
            std::size_t played = 0;
            // Stops at the first stroke that does not end at rest, so played counts strokes up to
            // and including that one.
            while (played < p.strokes.size() && end == lab_stroke_end::rest) {
                end = hole.play(p.strokes[played].first, p.strokes[played].second);
                ++played;
            }
            std::string where = "the proof of line " + std::to_string(p.line) + " (ball " + std::to_string(p.ball) + ")";
            if (end == lab_stroke_end::endless) {
                fault(where + ": stroke " + std::to_string(played) + " never ends");
            } else if (end != lab_stroke_end::holed || played != p.strokes.size()) {
                char at[96];
                std::snprintf(at, sizeof at, ": the ball rests at %d,%d,%d after stroke %zu", hole.ball().x,
                              hole.ball().y, hole.ball().z, played);
                fault(where + (end == lab_stroke_end::holed ? ": the ball is holed before the last stroke" : at));
            } else {
                int count = static_cast<int>(p.strokes.size());
                // best keeps the smallest count per ball, 0 meaning no proof holed it.
                if (best[p.ball] == 0 || count < best[p.ball])
                    best[p.ball] = count;
            }
        }
        // The par is set for the normal ball: its fewest strokes, or up to two more.
        int known[balls] = {0, 0, 0};
        for (int ball = 0; ball < balls; ++ball) {
            if (best[ball] == 0) {
                fault("no proof holes ball " + std::to_string(ball));
                continue;
            }
            if (best[ball] > record.par + 2)
                fault("ball " + std::to_string(ball) + " needs " + std::to_string(best[ball]) + " strokes, more than par + 2");
            if (record.shortest[ball] > best[ball])
                fault("ball " + std::to_string(ball) + " is holed in fewer strokes than its shortest count");
            // A recorded shortest count is used in place of the proofs' count; the check above
            // faults one larger than the best proof.
            known[ball] = record.shortest[ball] != 0 ? record.shortest[ball] : best[ball];
        }
        int shortest = known[0];
        // With the normal ball known to need 3 strokes, the par must be 3, 4 or 5.
        if (shortest != 0 && (record.par < shortest || record.par > shortest + 2))
            fault("par " + std::to_string(record.par) + " does not follow the normal ball: it is holed in " +
                  std::to_string(shortest) + " strokes, so the par must be " + std::to_string(shortest) + " to " +
                  std::to_string(shortest + 2));
        std::printf("hole: %s par %d shortest %d %d %d proofs %zu\n", name.c_str(), record.par, known[0], known[1],
                    known[2], record.proofs.size());
    }
    std::printf("holes: %zu\nfaults: %d\n", files.size(), faults);
    return faults == 0 ? 0 : 1;
}
