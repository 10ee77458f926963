/*
 * Checks the built data package, data.gpk, against what the screens and sound expect. package()
 * reads the archive once as TAR into a name-to-bytes map, and every test shares that map. decode()
 * turns PNG members into packed pixels with libpng's simplified API. The tests check sizes,
 * channel counts, colour-key behaviour after reduction to 16 and 15 bits, button faces, the
 * title's wrap, the header and levels of each WAV effect, the font's bytes, and that the data
 * maker gives the same bytes on every run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <png.h>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// A file that cannot be opened yields an empty vector, which package() then turns into an empty
// map.
bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The members of a TAR archive by name, read the way the game reads its package.
std::map<std::string, bytes> tar_members(const bytes& archive)
{
    std::map<std::string, bytes> members;
    std::size_t at = 0;
    // Each member is a 512-byte header followed by its data padded to a 512-byte boundary; an
    // all-zero header block marks the end.
    while (at + 512 <= archive.size()) {
        const std::uint8_t* h = archive.data() + at;
        if (std::all_of(h, h + 512, [](std::uint8_t b) { return b == 0; }))
            break;
        // The name field is 100 bytes and need not end in a NUL, so strnlen bounds it.
        std::string name(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), 100));
        // The size is an octal text field at offset 124; strtoul stops at the NUL or space after
        // the digits, so "00000001274" gives 700.
        std::size_t size = std::strtoul(std::string(reinterpret_cast<const char*>(h + 124), 12).c_str(), nullptr, 8);
        at += 512;
        // A member whose data runs past the archive's end stops the walk, so everything after it
        // is left out.
        if (at + size > archive.size())
            break;
        // A repeated name overwrites the earlier member.
        members[name] = bytes(archive.begin() + at, archive.begin() + at + size);
        // The data is padded to whole blocks: 700 bytes advances by (700+511)/512*512 = 1024.
        at += (size + 511) / 512 * 512;
    }
    return members;
}

const std::map<std::string, bytes>& package()
{
    // The function-local static is built on the first call only, so every test shares one read. A
    // missing package gives an empty map, and the tests' later at() calls then throw.
    static const std::map<std::string, bytes> members =
        tar_members(read_file(std::string(BRINDLEMOOR_BUILD_DIR) + "/data.gpk"));
    return members;
}

struct picture {
    int width = 0;
    int height = 0;
    int channels = 0;       // of the file: 3 RGB, 4 RGBA
    // PNG_FORMAT_BGRA writes the bytes B, G, R, A, and read as a little-endian 32-bit word these
    // give 0xAARRGGBB.
    std::vector<std::uint32_t> rgba; // decoded as 0xAARRGGBB
    // Indexes row-major and masks the alpha off, leaving 0xRRGGBB.
    std::uint32_t rgb(int x, int y) const { return rgba[y * width + x] & 0xFFFFFF; }
};

// Returns false if the header or the pixel data cannot be read. Width, height and channels come
// from the file's header before the format is forced to BGRA.
bool decode(const bytes& file, picture& out)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return false;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // This must come before the next line, which overwrites the format, so channels describes the
    // file and not the decoded buffer.
    out.channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    image.format = PNG_FORMAT_BGRA;
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height);
    // A row stride of 0 asks libpng for tightly packed rows of width pixels, matching the buffer
    // sized just above.
    return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

// Keeps the top 5, 6 and 5 bits of red, green and blue. The key 0xFF00FF becomes 0xF81F, and so
// does any colour with red and blue at 0xF8 or more and green below 0x04.
std::uint32_t to_565(std::uint32_t c)
{
    return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
}

// Keeps the top 5 bits of each channel, so the key becomes 0x7C1F, and any green below 0x08 with
// red and blue at 0xF8 or more collides with it.
std::uint32_t to_555(std::uint32_t c)
{
    return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
}

// keyed means the picture marks its transparent pixels with magenta and its top-left pixel must be
// that key.
struct screen_picture {
    const char* name;
    int width;
    int height;
    bool keyed;
};

// The pictures of the screens at the sizes the screens' layout is built around.
const screen_picture screen_pictures[] = {
    {"titlebg.png", 1024, 600, false},   {"logo.png", 520, 200, true},
    {"widebuttonbg.png", 240, 200, true}, {"buttonbg.png", 120, 200, true},
    {"sound.png", 48, 200, true},        {"infobg.png", 220, 120, true},
    {"velocitybg.png", 264, 23, true},   {"scorebg.png", 800, 310, true},
    {"endcoursebg.png", 800, 600, true}, {"bases.png", 288, 36, true},
    {"icon.png", 64, 64, false},
};

const char* const effects[] = {"sndclick.wav",    "sndclub.wav",      "sndhitobs.wav",
                               "sndhitwater.wav", "sndhitsand.wav",   "sndtunnelin.wav",
                               "sndtunnelout.wav", "sndholed.wav",    "sndhittm.wav"};

} // namespace

TEST(data_package, every_screen_member_is_present_with_its_size)
{
    const auto& members = package();
    // Asserted first, so a missing package reports once instead of failing on every picture.
    ASSERT_FALSE(members.empty()) << "no data.gpk in " << BRINDLEMOOR_BUILD_DIR;
    for (const screen_picture& p : screen_pictures) {
        auto it = members.find(p.name);
        ASSERT_NE(it, members.end()) << p.name;
        picture decoded;
        ASSERT_TRUE(decode(it->second, decoded)) << p.name;
        EXPECT_EQ(decoded.width, p.width) << p.name;
        EXPECT_EQ(decoded.height, p.height) << p.name;
        // Screens' pictures are RGB; only the window icon keeps an alpha channel.
        EXPECT_EQ(decoded.channels, std::string(p.name) == "icon.png" ? 4 : 3) << p.name;
    }
    // The buttons fit the menu's rows: two wide ones beside the set-up panels' left edge,
    // three small ones in a 550-pixel row.
    int wide = screen_pictures[2].width, small = screen_pictures[3].width;
    // With the table's widths: 250 + 2*240 + 8 = 738 ≤ 800, and 3*120 + 16 = 376 ≤ 550.
    EXPECT_LE(250 + 2 * wide + 8, 800);
    EXPECT_LE(3 * small + 16, 550);
    for (const char* effect : effects)
        EXPECT_EQ(members.count(effect), 1u) << effect;
    EXPECT_EQ(members.count("SFMincedMeat.ttf"), 1u);
    std::size_t music = 0;
    for (const char* piece : {"title.xm", "ingame.xm"}) {
        ASSERT_EQ(members.count(piece), 1u) << piece;
        music += members.at(piece).size();
    }
    // The limit is a decimal megabyte, 1,000,000 bytes, across both pieces.
    EXPECT_LT(music, 1000u * 1000u) << "the music adds a megabyte or more";

    // Everything but the holes (whose maps and sheets grow with the courses) stays small.
    std::size_t total = 0;
    // rfind with position 0 is a starts-with test, so every member whose name begins with "hole"
    // is left out of the total.
    for (const auto& [name, data] : members)
        if (name.rfind("hole", 0) != 0)
            total += data.size();
    EXPECT_LT(total, 3u * 1024 * 1024);
}

// For every picture, no visible pixel may become the key once reduced to 16-bit 565 or 15-bit 555.
// Such a pixel would otherwise turn transparent on those displays.
TEST(data_package, keyed_pictures_keep_magenta_for_the_key_alone)
{
    const std::uint32_t key = 0xFF00FF;
    for (const screen_picture& p : screen_pictures) {
        picture decoded;
        ASSERT_TRUE(decode(package().at(p.name), decoded)) << p.name;
        if (p.keyed) {
            EXPECT_EQ(decoded.rgb(0, 0), key) << p.name << ": the top-left pixel is the colour key";
        }
        int clashes_16 = 0, clashes_15 = 0;
        for (int y = 0; y < decoded.height; ++y) {
            for (int x = 0; x < decoded.width; ++x) {
                std::uint32_t c = decoded.rgb(x, y);
                // Keyed pictures skip exact magenta. The others skip alpha 0, and libpng fills
                // alpha with 0xFF for RGB files, so every pixel of an RGB picture that is not
                // keyed is checked.
                bool transparent = p.keyed ? c == key : (decoded.rgba[y * decoded.width + x] >> 24) == 0;
                if (transparent)
                    continue;
                // The comparison adds 1 for each pixel that maps onto the key.
                clashes_16 += to_565(c) == to_565(key);
                clashes_15 += to_555(c) == to_555(key);
            }
        }
        EXPECT_EQ(clashes_16, 0) << p.name << ": pixels that turn into the key at 16 bits";
        EXPECT_EQ(clashes_15, 0) << p.name << ": pixels that turn into the key at 15 bits";
    }
}

// Each sheet stacks five faces, each 40 rows high (5*40 = 200, the listed height), and all ten
// pairs must differ.
TEST(data_package, button_faces_differ_from_each_other)
{
    for (const char* name : {"widebuttonbg.png", "buttonbg.png", "sound.png"}) {
        picture decoded;
        ASSERT_TRUE(decode(package().at(name), decoded));
        std::vector<std::vector<std::uint32_t>> faces;
        for (int f = 0; f < 5; ++f) {
            // Face f starts at row f*40 of the packed buffer.
            auto first = decoded.rgba.begin() + f * 40 * decoded.width;
            faces.emplace_back(first, first + 40 * decoded.width);
        }
        for (int a = 0; a < 5; ++a) {
            for (int b = a + 1; b < 5; ++b)
                EXPECT_NE(faces[a], faces[b]) << name << " faces " << a << " and " << b;
        }
    }
}

// The seam between the last and the first column may be no rougher than the 90th-percentile step
// between neighbouring columns.
TEST(data_package, title_background_wraps_without_a_seam)
{
    picture p;
    ASSERT_TRUE(decode(package().at("titlebg.png"), p));
    // How far a column is from the next, summed over the channels of every row.
    auto distance = [&](int a, int b) {
        long sum = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(static_cast<int>((p.rgb(a, y) >> shift) & 0xFF) -
                                static_cast<int>((p.rgb(b, y) >> shift) & 0xFF));
        }
        return sum;
    };
    std::vector<long> steps;
    for (int x = 0; x + 1 < p.width; ++x)
        steps.push_back(distance(x, x + 1));
    std::sort(steps.begin(), steps.end());
    // For a width of 1024 there are 1023 steps, and the index is 1023*9/10 = 920.
    long typical = steps[steps.size() * 9 / 10];
    EXPECT_LE(distance(p.width - 1, 0), typical) << "the wrap from the last column to the first shows";
}

// Expects the canonical 44-byte WAV header with the data chunk straight after fmt: PCM, mono,
// 44100 Hz, 16 bits, shorter than a second, loud but not clipping, ending near silence.
TEST(data_package, effects_are_short_mono_pcm_that_does_not_clip)
{
    for (const char* name : effects) {
        const bytes& w = package().at(name);
        ASSERT_GE(w.size(), 44u) << name;
        // The fields are little-endian, so the low byte comes first.
        auto u16 = [&](std::size_t at) { return w[at] | (w[at + 1] << 8); };
        auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
        EXPECT_EQ(std::memcmp(w.data(), "RIFF", 4), 0) << name;
        EXPECT_EQ(std::memcmp(w.data() + 8, "WAVEfmt ", 8), 0) << name;
        EXPECT_EQ(u16(20), 1) << name << ": PCM";
        EXPECT_EQ(u16(22), 1) << name << ": mono";
        EXPECT_EQ(u32(24), 44100u) << name;
        EXPECT_EQ(u16(34), 16) << name;
        ASSERT_EQ(std::memcmp(w.data() + 36, "data", 4), 0) << name;
        std::uint32_t size = u32(40);
        // Holds only if no other chunk sits in the file and the data fills it to the end.
        ASSERT_EQ(size + 44, w.size()) << name;
        // Mono 16-bit means two bytes per sample, so size/2 is the sample count.
        EXPECT_LT(size / 2, 44100u) << name << ": under a second";
        int peak = 0;
        // i + 1 < size keeps a trailing odd byte out of the scan. A sample of -32768 gives a peak
        // of 32768 and fails the clip check as well.
        for (std::size_t i = 44; i + 1 < w.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(u16(i)))));
        EXPECT_LT(peak, 32767) << name << ": clips";
        EXPECT_GT(peak, 12000) << name << ": too quiet";
        // Ends in (near) silence, so the end of an effect does not click.
        EXPECT_LT(std::abs(static_cast<std::int16_t>(u16(w.size() - 2))), 64) << name;
    }
}

TEST(data_package, font_is_packed_unchanged)
{
    // The packed font must equal the source font byte for byte.
    EXPECT_EQ(package().at("SFMincedMeat.ttf"), read_file(BRINDLEMOOR_FONT_FILE));
}

// Runs the data maker twice into a temporary folder. Both outputs must be identical, equal to the
// build's data.gpk, and a whole number of 512-byte TAR blocks.
TEST(data_package, the_same_sources_make_the_same_bytes)
{
    auto folder = std::filesystem::temp_directory_path() / "brindlemoor_make_data";
    std::filesystem::create_directories(folder);
    std::vector<bytes> runs;
    for (int run = 0; run < 2; ++run) {
        auto out = folder / ("run" + std::to_string(run) + ".gpk");
        // The tool and output paths are quoted so paths with spaces stay single arguments; the run
        // must exit with status 0.
        std::string command = std::string("\"") + BRINDLEMOOR_MAKE_DATA + "\" \"" + out.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        runs.push_back(read_file(out.string()));
        std::filesystem::remove(out);
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_TRUE(runs[0] == runs[1]);
    EXPECT_TRUE(runs[0] == read_file(std::string(BRINDLEMOOR_BUILD_DIR) + "/data.gpk"));
    EXPECT_EQ(runs[0].size() % 512, 0u);
}
