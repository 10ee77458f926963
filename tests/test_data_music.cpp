// The generated music modules played through the game's sound layer into libmikmod's disk
// writer: they sound all through, never clip, loop without a gap or a click, and a damaged
// module never brings the layer down.
#include <gtest/gtest.h>
#include <mikmod.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "f_resource.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "file_bytes.h"
#include "random_sequence.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int mix_rate = 44100;
constexpr int full_scale = 32767;

void register_disk_writer()
{
    MikMod_RegisterDriver(&drv_wav);
}

// A member of the package, read through the game's resource files.
std::string member(const char* name)
{
    f_resource file;
    if (file.open(name, resource_mode_read) != result_ok)
        return {};
    std::string bytes(static_cast<std::size_t>(std::max(file.size(), 0)), '\0');
    if (!bytes.empty() && file.read(bytes.data(), static_cast<int>(bytes.size())) != result_ok)
        return {};
    return bytes;
}

std::uint32_t little_endian(const std::string& b, std::size_t at, int count)
{
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | (at + i < b.size() ? static_cast<unsigned char>(b[at + i]) : 0);
    return v;
}

// Where a module's parts lie: its patterns (header and packed data) and every place where
// one part of the file ends and the next begins.
struct module_layout {
    struct pattern {
        std::size_t header;
        std::size_t data;
        std::size_t end;
    };
    std::vector<pattern> patterns;
    std::vector<std::size_t> boundaries;
    std::size_t end = 0;
};

module_layout layout_of(const std::string& b)
{
    module_layout l;
    std::size_t at = 60 + little_endian(b, 60, 4);
    l.boundaries = {0, 17, 37, 38, 58, 60, 64, 80, at};
    for (std::uint32_t p = 0, count = little_endian(b, 70, 2); p < count && at < b.size(); ++p) {
        std::size_t data = at + little_endian(b, at, 4);
        std::size_t end = data + little_endian(b, at + 7, 2);
        l.patterns.push_back({at, data, end});
        l.boundaries.insert(l.boundaries.end(), {at, data, end});
        at = end;
    }
    for (std::uint32_t i = 0, count = little_endian(b, 72, 2); i < count && at < b.size(); ++i) {
        std::size_t headers = at + little_endian(b, at, 4);
        std::uint32_t samples = little_endian(b, at + 27, 2);
        std::uint32_t header_size = samples > 0 ? little_endian(b, at + 29, 4) : 0;
        std::size_t data = headers + samples * header_size;
        std::size_t lengths = 0;
        for (std::uint32_t s = 0; s < samples; ++s)
            lengths += little_endian(b, headers + s * header_size, 4);
        l.boundaries.insert(l.boundaries.end(), {at, headers, data});
        at = data + lengths;
    }
    l.boundaries.push_back(at);
    l.end = at;
    return l;
}

// The disk writer's output as mono frames (the sum of left and right) and the loudest
// sample of either side.
struct recording {
    std::vector<int> mono;
    int peak = 0;
    long clipped = 0;
};

recording read_recording(const fs::path& path)
{
    std::string bytes = read_file(path);
    recording r;
    std::size_t data = bytes.find("data");
    if (data == std::string::npos)
        return r;
    for (std::size_t i = data + 8; i + 3 < bytes.size(); i += 4) {
        int side[2];
        for (int c = 0; c < 2; ++c) {
            auto lo = static_cast<unsigned char>(bytes[i + 2 * c]);
            auto hi = static_cast<unsigned char>(bytes[i + 2 * c + 1]);
            side[c] = static_cast<std::int16_t>(lo | hi << 8);
            r.peak = std::max(r.peak, std::abs(side[c]));
            r.clipped += side[c] >= full_scale || side[c] < -full_scale;
        }
        r.mono.push_back(side[0] + side[1]);
    }
    return r;
}

// Frames of one pass through the song: every position's rows at the module's speed, each
// tick as long as the mixer makes it.
long pass_frames(const MODULE* m)
{
    long rows = 0;
    for (int p = 0; p < m->numpos; ++p)
        rows += m->pattrows[m->positions[p]];
    long frames_per_tick = mix_rate * 125L / (m->inittempo * 50L);
    return rows * m->initspeed * frames_per_tick;
}

double rms(const std::vector<int>& v, long from, long count)
{
    double sum = 0;
    for (long i = from; i < from + count; ++i)
        sum += static_cast<double>(v[static_cast<std::size_t>(i)]) * v[static_cast<std::size_t>(i)];
    return std::sqrt(sum / count);
}

class music_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(add_package((std::string(BRINDLEMOOR_BUILD_DIR) + "/data.gpk").c_str()), result_ok);
    }
    static void TearDownTestSuite()
    {
        while (f_resource_package* package = resource_providers().first_element()) {
            resource_providers().remove(package);
            delete package;
        }
    }
    void TearDown() override { f_sound_platform::shut_down(); }

    // Plays the member through the sound layer for one pass and `extra` seconds more.
    recording render(const char* name, double extra, long& pass, int& channels)
    {
        fs::path output = scratch_dir() / (std::string(name) + ".wav");
        f_sound_platform::set_driver_setup(register_disk_writer, ("file=" + output.string()).c_str());
        {
            f_sound sound(nullptr);
            // Started with the output off, so that the first frame written is the song's first.
            sound.set_sound(false);
            EXPECT_EQ(sound.play_music(name), result_ok);
            MODULE* m = Player_GetModule();
            if (m == nullptr) {
                ADD_FAILURE() << name << " did not load";
                return {};
            }
            channels = m->numchn;
            pass = pass_frames(m);
            sound.set_sound(true);
            std::uintmax_t wanted = 44 + 4 * static_cast<std::uintmax_t>(pass + extra * mix_rate);
            // The test mixes as fast as it can beside the layer's own thread (the library locks).
            for (int i = 0; i < 100000 && Player_Active(); ++i) {
                std::error_code error;
                if (fs::file_size(output, error) >= wanted)
                    break;
                MikMod_Update();
            }
            EXPECT_TRUE(Player_Active()) << name << " stopped instead of looping";
        }
        f_sound_platform::shut_down();
        recording r = read_recording(output);
        if (const char* keep = std::getenv("BRINDLEMOOR_KEEP_MUSIC"))
            fs::copy_file(output, fs::path(keep) / output.filename(), fs::copy_options::overwrite_existing);
        fs::remove(output);
        return r;
    }
};

struct piece {
    const char* name;
    double shortest; // seconds of one pass
    double longest;
};

const piece pieces[] = {{"title.xm", 50, 75}, {"ingame.xm", 120, 180}};

} // namespace

TEST_F(music_test, both_pieces_sound_all_through_without_clipping_and_loop_seamlessly)
{
    const double extra = 10;
    // Quieter than this over a hundredth of a second counts as silence (about -57 dB): no
    // rest of the music, and no moment where every voice stops at once, comes near it.
    const long window = mix_rate / 100;
    const double silence = 2 * full_scale * 0.0014;
    for (const piece& p : pieces) {
        SCOPED_TRACE(p.name);
        long pass = 0;
        int channels = 0;
        recording r = render(p.name, extra, pass, channels);
        ASSERT_GE(static_cast<long>(r.mono.size()), pass + static_cast<long>(extra * mix_rate) - mix_rate);
        EXPECT_LE(channels, 12);
        EXPECT_GE(pass, p.shortest * mix_rate);
        EXPECT_LE(pass, p.longest * mix_rate);

        EXPECT_EQ(r.clipped, 0);
        EXPECT_LT(r.peak, full_scale * 95 / 100);
        EXPECT_GT(r.peak, full_scale / 4) << "too quiet";
        double quietest = 1e9;
        long quietest_at = 0;
        for (long at = 0; at + window <= static_cast<long>(r.mono.size()); at += window) {
            double level = rms(r.mono, at, window);
            if (level < quietest) {
                quietest = level;
                quietest_at = at;
            }
        }
        EXPECT_GT(quietest, silence) << "silent at " << quietest_at / double(mix_rate) << " s";

        // The second pass repeats the first once the notes that ring over the seam have died.
        long settled = 3 * mix_rate, compared = 5 * mix_rate;
        double difference = 0, energy = 0;
        for (long i = settled; i < settled + compared; ++i) {
            double a = r.mono[static_cast<std::size_t>(i)], b = r.mono[static_cast<std::size_t>(pass + i)];
            difference += (a - b) * (a - b);
            energy += a * a;
        }
        EXPECT_LT(difference, energy * 1e-4) << "the second pass differs from the first";

        // Around the seam the music goes on at its level: no gap.
        for (long at = pass - mix_rate / 2; at < pass + mix_rate / 2; at += mix_rate / 40)
            EXPECT_GT(rms(r.mono, at, mix_rate / 20), 2 * silence) << "gap at " << (at - pass) / double(mix_rate);

        // What rings on over the seam is the second pass less the first pass's fresh start;
        // joined to the end of the first pass it must run on without a jump (a click) more
        // abrupt than the music has there anyway: at the end of the pass, or where the notes
        // of the seam begin in the first pass.
        const long span = mix_rate / 50, seam = 8;
        auto step = [&](long i) { return std::abs(r.mono[static_cast<std::size_t>(i)] - r.mono[static_cast<std::size_t>(i - 1)]); };
        double joined_before = r.mono[static_cast<std::size_t>(pass - seam - 1)], steepest_at_seam = 0;
        for (long i = -seam; i <= seam; ++i) {
            double after = r.mono[static_cast<std::size_t>(pass + i)];
            double joined = i < 0 ? after : after - r.mono[static_cast<std::size_t>(i)];
            steepest_at_seam = std::max(steepest_at_seam, std::abs(joined - joined_before));
            joined_before = joined;
        }
        double steepest_there = 0;
        for (long i = 1; i < span; ++i)
            steepest_there = std::max({steepest_there, static_cast<double>(step(pass - seam - i)),
                                       static_cast<double>(step(seam + i))});
        EXPECT_LE(steepest_at_seam, std::max(2 * steepest_there, 300.0))
            << "a click at the seam (the music's steepest step there " << steepest_there << ")";
    }
}

namespace {

// Where the disk writer puts what damaged modules play; emptied as it goes (the writer
// goes on at its offset, leaving a sparse file).
fs::path discarded_output()
{
    return scratch_dir() / "discarded.wav";
}

// Plays a damaged module through the layer: refused, or played at every position.
// Returns whether it played.
bool play_through(f_sound& sound, const fs::path& path, bool every_position)
{
    std::error_code ignored;
    fs::resize_file(discarded_output(), 0, ignored);
    EXPECT_EQ(sound.play_music(path.c_str()), result_ok);
    MODULE* m = Player_GetModule();
    if (m == nullptr || !Player_Active())
        return false;
    int positions = every_position ? m->numpos : 1;
    for (int p = 0; p < positions; ++p) {
        Player_SetPosition(static_cast<UWORD>(p));
        MikMod_Update();
    }
    return true;
}

} // namespace

TEST_F(music_test, a_module_cut_anywhere_is_refused_or_plays)
{
    f_sound_platform::set_driver_setup(register_disk_writer, ("file=" + discarded_output().string()).c_str());
    f_sound sound(nullptr);
    for (const piece& p : pieces) {
        SCOPED_TRACE(p.name);
        std::string bytes = member(p.name);
        module_layout layout = layout_of(bytes);
        ASSERT_EQ(layout.end, bytes.size()) << "the module's parts do not add up to its size";
        // Every byte near a place where one part ends and the next begins, and a stride over
        // the rest (pattern data and samples).
        std::set<std::size_t, std::greater<>> cuts;
        for (std::size_t b : layout.boundaries) {
            for (std::size_t at = b > 12 ? b - 12 : 0; at < b + 12 && at < bytes.size(); ++at)
                cuts.insert(at);
        }
        for (std::size_t at = 0; at < bytes.size(); at += 1021)
            cuts.insert(at);
        fs::path path = scratch_dir() / "cut.xm";
        write_file(path, bytes);
        ASSERT_TRUE(play_through(sound, path, true)) << "the whole module does not play";
        for (std::size_t cut : cuts) {
            sound.stop_music();
            fs::resize_file(path, cut);
            play_through(sound, path, false);
        }
        EXPECT_FALSE(play_through(sound, path, false)) << "an empty file plays";
    }
    sound.stop_music();
}

TEST_F(music_test, a_damaged_pattern_is_refused_or_plays)
{
    f_sound_platform::set_driver_setup(register_disk_writer, ("file=" + discarded_output().string()).c_str());
    f_sound sound(nullptr);
    random_sequence random(7);
    fs::path path = scratch_dir() / "damaged.xm";
    for (const piece& p : pieces) {
        SCOPED_TRACE(p.name);
        const std::string bytes = member(p.name);
        module_layout layout = layout_of(bytes);
        for (const module_layout::pattern& pattern : layout.patterns) {
            auto poke = [&](std::size_t at, int count, std::uint32_t value) {
                std::string d = bytes;
                for (int i = 0; i < count; ++i)
                    d[at + i] = static_cast<char>(value >> (8 * i));
                return d;
            };
            auto fill = [&](auto byte) {
                std::string d = bytes;
                for (std::size_t at = pattern.data; at < pattern.end; ++at)
                    d[at] = static_cast<char>(byte());
                return d;
            };
            const std::pair<const char*, std::string> cases[] = {
                {"data longer than the file", poke(pattern.header + 7, 2, 0xFFFF)},
                {"no data", poke(pattern.header + 7, 2, 0)},
                {"no rows", poke(pattern.header + 5, 2, 0)},
                {"too many rows", poke(pattern.header + 5, 2, 0x4000)},
                {"a long header", poke(pattern.header, 4, 0x7FFFFFFF)},
                {"all bits set", fill([] { return 0xFF; })},
                {"notes beyond the range", fill([] { return 0x7F; })},
                {"random bytes", fill([&] { return random.below(256); })},
                {"random cells", fill([&] { return random.below(2) ? 0x9F : random.below(256); })},
            };
            for (const auto& [what, damaged] : cases) {
                SCOPED_TRACE(what);
                write_file(path, damaged);
                play_through(sound, path, true);
            }
        }
    }
    sound.stop_music();
}
