/*
 * Tests the PNG loader f_image_png. It must decode 8-bit RGB and RGBA into each surface format and
 * take the colour key from the converted top-left pixel. load_info must read the header alone, and
 * other depths and channel counts must stop the program with a message. Damaged, missing and
 * oversized files must give result codes, copies must share pixels, and members of a registered
 * package must be readable. Pictures come from the png_writer helpers, are written into
 * scratch_dir and are checked by expect_decoded. The last part runs a file corpus through the
 * loader and compares each decoded result with libpng's own simplified reader.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corpus.h"
#include "f_image_png.h"
#include "f_resource_package.h"
#include "f_surface.h"
#include "png_writer.h"
#include "scratch_dir.h"
#include "tar_writer.h"

namespace fs = std::filesystem;

namespace {

std::string write_file(const std::string& name, const std::string& bytes)
{
    // Writes bytes into the scratch folder, replacing any earlier file of that name, and returns
    // the full path.
    fs::path path = scratch_dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cuts a PNG in the middle of its first IDAT chunk's data.
std::string cut_in_image_data(const std::string& png)
{
    // Keeps everything up to the first IDAT's type bytes plus 10 bytes of its data: if "IDAT"
    // starts at offset 37, 51 bytes remain.
    std::size_t idat = png.find("IDAT");
    return png.substr(0, idat + 4 + 10);
}

png_picture rgb_picture(int width, int height, bool alpha, std::uint32_t seed)
{
    // 8-bit samples, 3 or 4 per pixel in row order; package_picture rebuilds pictures from the
    // same arguments to compare against.
    png_picture p = make_png_picture(width, height, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8, seed);
    // Magenta top left, as the game's keyed pictures have it.
    p.samples[0] = 0xFF;
    p.samples[1] = 0x00;
    p.samples[2] = 0xFF;
    return p;
}

png_picture interlaced_rgba()
{
    // The same size and seed as pkg_rgba.png, so package_picture's RGBA picture also describes the
    // interlaced member.
    png_picture p = rgb_picture(29, 11, true, 5);
    p.interlaced = true;
    return p;
}

// The package the package tests read; registered once per process.
const std::vector<std::pair<std::string, std::string>>& package_members()
{
    // A static initialised by a lambda, so the members are built once, on first call.
    static const std::vector<std::pair<std::string, std::string>> members = [] {
        png_picture noise = make_png_picture(300, 40, PNG_COLOR_TYPE_RGB_ALPHA, 8, 99);
        // Level 0 leaves the filler's 300 x 40 x 4 = 48000 samples uncompressed, making it a large
        // member.
        noise.compression_level = 0;
        std::string filler = encode_png(noise);
        return std::vector<std::pair<std::string, std::string>>{
            {"pkg_rgba.png", encode_png(rgb_picture(29, 11, true, 5))},
            {"pkg_truncated.png", cut_in_image_data(encode_png(rgb_picture(64, 64, false, 6)))},
            {"pkg_not_png.png", "This is a text file, not a picture.\n"},
            {"pkg_rgb.png", encode_png(rgb_picture(17, 9, false, 7))},
            {"pkg_rgba_interlaced.png", encode_png(interlaced_rgba())},
            {"pkg_grey.png", encode_png(make_png_picture(8, 8, PNG_COLOR_TYPE_GRAY, 8))},
            {"pkg_filler.png", filler},
        };
    }();
    return members;
}

void register_package()
{
    // The package is added once per process; later calls return at once.
    static bool registered = false;
    if (registered)
        return;
    std::string archive;
    for (auto& [name, data] : package_members())
        archive += tar_member(name, data);
    // Two 512-byte zero blocks mark the end of a tar archive.
    archive += std::string(1024, '\0');
    // If add_package fails, the assertion returns early, registered stays false and the next call
    // tries again.
    ASSERT_EQ(add_package(write_file("images.gpk", archive).c_str()), result_ok);
    registered = true;
}

const png_picture& package_picture(const std::string& name)
{
    // Built from the same arguments as the members' pictures; every name but pkg_rgb.png gets the
    // 29 x 11 one, which both RGBA members hold.
    static const png_picture rgba = rgb_picture(29, 11, true, 5);
    static const png_picture rgb = rgb_picture(17, 9, false, 7);
    return name == "pkg_rgb.png" ? rgb : rgba;
}

std::uint32_t pixel_at(f_surface* surface, int x, int y)
{
    int pitch;
    const std::uint8_t* p = surface->lock(&pitch);
    int bytes = bytes_per_pixel(surface->format());
    // The pixel's bytes are read least significant first; for 4-byte formats the top byte is
    // masked off so only colour counts.
    p += static_cast<std::ptrdiff_t>(y) * pitch + x * bytes;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    surface->unlock();
    return bytes == 4 ? v & 0xFFFFFF : v;
}

std::uint32_t key_mask(int format)
{
    // Keys and colours are compared on 16 bits for 2-byte formats and 24 bits otherwise.
    return bytes_per_pixel(format) == 2 ? 0xFFFF : 0xFFFFFF;
}

// Checks an image decoded from an 8-bit RGB or RGBA picture: size, pixels in the image's
// format, alpha map and colour key.
void expect_decoded(f_image& image, const png_picture& p, const std::string& what)
{
    SCOPED_TRACE(what);
    int channels = png_channels(p.colour_type);
    ASSERT_EQ(image.width(), p.width);
    ASSERT_EQ(image.height(), p.height);
    // bits_per_pixel reports the file's depth, 8 per channel, not the surface format's.
    EXPECT_EQ(image.bits_per_pixel(), 8 * channels);
    f_surface* s = image.surface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->format(), image.format());
    int wrong = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* q = &p.samples[(static_cast<std::size_t>(y) * p.width + x) * channels];
            // The expected value is the file's colour converted to the surface format and masked
            // as pixel_at masks it.
            std::uint32_t rgb = (q[0] << 16) | (q[1] << 8) | q[2];
            if (pixel_at(s, x, y) != (map_colour_for_format(s->format(), rgb) & key_mask(s->format())))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ";
    // An RGBA picture must give an alpha map of one byte per pixel in row order, taken from every
    // fourth sample; an RGB picture, even one with a transparent colour, must give none.
    if (channels == 4) {
        ASSERT_NE(image.alpha_map(), nullptr);
        std::vector<std::uint8_t> expected;
        for (std::size_t i = 3; i < p.samples.size(); i += 4)
            expected.push_back(p.samples[i]);
        EXPECT_EQ(std::vector<std::uint8_t>(image.alpha_map(), image.alpha_map() + expected.size()), expected);
    } else {
        EXPECT_EQ(image.alpha_map(), nullptr);
    }
    // The key is whatever pixel (0, 0) became after conversion.
    EXPECT_EQ(s->colour_key(), pixel_at(s, 0, 0));
}

// Seven formats of 2, 3 and 4 bytes per pixel, in both byte orders.
const int image_formats[] = {format_rgb565, format_bgr24, format_rgb24, format_bgrx32,
                             format_rgbx32, format_bgra32, format_rgba32};

} // namespace

TEST(image_png, decodes_8_bit_rgb_and_rgba_into_every_surface_format)
{
    // Four kinds of picture, each loaded into all seven formats: 28 loads.
    for (bool alpha : {false, true}) {
        for (bool interlaced : {false, true}) {
            // Odd sizes leave the interlace passes partly empty.
            png_picture p = rgb_picture(13, 7, alpha, alpha ? 11 : 12);
            p.interlaced = interlaced;
            std::string name = std::string(alpha ? "rgba" : "rgb") + (interlaced ? "_interlaced" : "") + ".png";
            std::string path = write_file(name, encode_png(p));
            for (int format : image_formats) {
                f_image_png image(nullptr, format);
                ASSERT_EQ(image.load(path.c_str()), result_ok) << name;
                expect_decoded(image, p, name + " in format " + std::to_string(format));
            }
        }
    }
}

TEST(image_png, key_is_the_converted_top_left_pixel)
{
    png_picture p = rgb_picture(5, 4, false, 3);
    std::string path = write_file("key.png", encode_png(p));
    struct {
        int format;
        std::uint32_t key;
    } cases[] = {{format_rgb565, 0xF81F}, {format_bgrx32, 0xFF00FF}, {format_rgb24, 0xFF00FF}};
    for (auto& c : cases) {
        f_image_png image(nullptr, c.format);
        ASSERT_EQ(image.load(path.c_str()), result_ok);
        EXPECT_EQ(image.surface()->colour_key(), c.key) << c.format;
    }

    // A top-left colour whose low bits the 16-bit format drops.
    p.samples[0] = 0x12;
    p.samples[1] = 0x35;
    p.samples[2] = 0x57;
    path = write_file("key2.png", encode_png(p));
    f_image_png image(nullptr, format_rgb565);
    ASSERT_EQ(image.load(path.c_str()), result_ok);
    EXPECT_EQ(image.surface()->colour_key(), map_colour_for_format(format_rgb565, 0x123557));
}

TEST(image_png, default_format_is_the_primary_one)
{
    std::string path = write_file("primary.png", encode_png(rgb_picture(3, 3, false, 1)));
    // Without a format argument the image takes the platform's primary format, both before and
    // after loading.
    f_image_png image(nullptr);
    EXPECT_EQ(image.format(), f_surface_platform::primary_format());
    ASSERT_EQ(image.load(path.c_str()), result_ok);
    EXPECT_EQ(image.surface()->format(), f_surface_platform::primary_format());
}

TEST(image_png, rgb_with_a_transparent_colour_decodes_its_colours)
{
    // Every row decodes to four bytes per pixel: rows sized for three would overlap and
    // the last one would run past the surface.
    png_picture p = rgb_picture(61, 33, false, 21);
    // The transparent colour is pixel (1, 0)'s colour, so at least one pixel matches it.
    p.has_transparent_colour = true;
    p.transparent_colour.red = p.samples[3];
    p.transparent_colour.green = p.samples[4];
    p.transparent_colour.blue = p.samples[5];
    std::string path = write_file("trns.png", encode_png(p));
    for (int format : {format_rgb565, format_bgrx32, format_bgr24}) {
        f_image_png image(nullptr, format);
        ASSERT_EQ(image.load(path.c_str()), result_ok);
        expect_decoded(image, p, "rgb with tRNS in format " + std::to_string(format));
    }
}

TEST(image_png, header_only_reports_size_and_bits)
{
    struct {
        int colour_type, depth, bits;
    } cases[] = {
        {PNG_COLOR_TYPE_RGB, 8, 24},       {PNG_COLOR_TYPE_RGB_ALPHA, 8, 32},  {PNG_COLOR_TYPE_RGB, 16, 48},
        {PNG_COLOR_TYPE_GRAY, 1, 1},       {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 32}, {PNG_COLOR_TYPE_PALETTE, 4, 4},
    };
    for (auto& c : cases) {
        std::string path = write_file("info.png", encode_png(make_png_picture(37, 5, c.colour_type, c.depth)));
        f_image_png image(nullptr, format_rgb565);
        ASSERT_EQ(image.load_info(path.c_str()), result_ok);
        EXPECT_EQ(image.width(), 37);
        EXPECT_EQ(image.height(), 5);
        EXPECT_EQ(image.bits_per_pixel(), c.bits);
        // share_count 0: a header read keeps no pixels.
        EXPECT_EQ(image.share_count(), 0);
        // The file is closed again: a second look works.
        EXPECT_EQ(image.load_info(path.c_str()), result_ok);
    }
}

TEST(image_png_death, other_depths_and_channel_counts_stop_with_message_7)
{
    struct {
        int colour_type, depth, bits;
    } cases[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 1},        {PNG_COLOR_TYPE_GRAY, 4, 4},        {PNG_COLOR_TYPE_GRAY, 8, 8},
        {PNG_COLOR_TYPE_GRAY, 16, 16},      {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 16}, {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 32},
        {PNG_COLOR_TYPE_PALETTE, 2, 2},     {PNG_COLOR_TYPE_PALETTE, 8, 8},     {PNG_COLOR_TYPE_RGB, 16, 48},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, 64},
    };
    for (auto& c : cases) {
        png_picture p = make_png_picture(9, 6, c.colour_type, c.depth);
        // palette_alpha gives the palette file transparency entries as well.
        if (c.colour_type == PNG_COLOR_TYPE_PALETTE)
            p.palette_alpha = {0, 128};
        std::string path = write_file("unsupported_" + std::to_string(c.colour_type) + "_" + std::to_string(c.depth) +
                                          ".png",
                                      encode_png(p));
        // The message names depth times channels, the same figure load_info reports.
        std::string message = "Unsupported image format: " + std::to_string(c.bits) + " bits";
        // EXPECT_EXIT runs the load in a child process, which must exit with code 0 after printing
        // the message.
        EXPECT_EXIT(
            {
                f_image_png image(nullptr, format_rgb565);
                image.load(path.c_str());
            },
            ::testing::ExitedWithCode(0), message)
            << path;
    }
}

TEST(image_png, damaged_and_missing_files_give_result_codes)
{
    std::string good = encode_png(rgb_picture(64, 64, true, 8));
    png_picture interlaced = rgb_picture(64, 64, false, 9);
    interlaced.interlaced = true;
    std::string good_interlaced = encode_png(interlaced);
    std::string idat_damaged = good;
    // Flips the byte 16 bytes into the first IDAT's data, so that chunk's CRC no longer matches.
    idat_damaged[idat_damaged.find("IDAT") + 20] ^= 0x55;
    struct {
        const char* name;
        std::string bytes;
        int load;
        int info;
    } cases[] = {
        {"truncated.png", cut_in_image_data(good), result_damaged, result_ok},
        {"truncated_interlaced.png", good_interlaced.substr(0, good_interlaced.size() / 2), result_damaged, result_ok},
        {"no_end.png", good.substr(0, good.size() - 12), result_damaged, result_ok},
        {"bad_crc.png", idat_damaged, result_damaged, result_ok},
        {"text.png", "This is a text file, not a picture.\n", result_damaged, result_damaged},
        {"empty.png", "", result_damaged, result_damaged},
        {"signature.png", good.substr(0, 8), result_damaged, result_damaged},
        {"header_cut.png", good.substr(0, 20), result_damaged, result_damaged},
    };
    // Where the header survives, load_info succeeds; every damaged file must still fail to load
    // with result_damaged.
    for (auto& c : cases) {
        std::string path = write_file(c.name, c.bytes);
        f_image_png image(nullptr, format_rgb565);
        EXPECT_EQ(image.load_info(path.c_str()), c.info) << c.name;
        EXPECT_EQ(image.load(path.c_str()), c.load) << c.name;
        EXPECT_EQ(image.share_count(), 0) << c.name;
        // The failed load closed its file and left no load in progress: a good file loads.
        std::string ok = write_file("after_failure.png", good);
        // Loading a good file with the same image after each failure checks that the failure left
        // nothing behind.
        EXPECT_EQ(image.load(ok.c_str()), result_ok) << c.name;
    }
    f_image_png image(nullptr, format_rgb565);
    std::string missing = (scratch_dir() / "missing.png").string();
    EXPECT_EQ(image.load(missing.c_str()), result_not_found);
    EXPECT_EQ(image.load_info(missing.c_str()), result_not_found);
}

TEST(image_png, pictures_too_large_to_allocate_give_103)
{
    // Only the header and a tiny image stream: the load must refuse before decoding.
    auto header_only = [](std::uint32_t width, std::uint32_t height) {
        // Width and height go in big-endian, then bit depth 8, colour type 2 (RGB) and zero
        // compression, filter and interlace methods: the 13 bytes of an IHDR.
        std::string ihdr;
        for (std::uint32_t v : {width, height})
            for (int i = 3; i >= 0; --i)
                ihdr += static_cast<char>(v >> (8 * i));
        ihdr += std::string("\x08\x02\x00\x00\x00", 5);
        // The IDAT holds 64 zero bytes packed with zlib's compress, far less data than the
        // header's size calls for.
        unsigned char zeros[64] = {};
        unsigned char packed[128];
        uLongf packed_size = sizeof packed;
        compress(packed, &packed_size, zeros, sizeof zeros);
        return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
               png_chunk("IDAT", std::string(reinterpret_cast<char*>(packed), packed_size)) + png_chunk("IEND", "");
    };
    f_image_png image(nullptr, format_bgrx32);
    std::string big = write_file("big.png", header_only(20000, 20000));
    EXPECT_EQ(image.load_info(big.c_str()), result_ok);
    EXPECT_EQ(image.width(), 20000);
    // 20000 x 20000 at four bytes per pixel needs 1.6 billion bytes; the load must return
    // result_out_of_memory and keep no pixels.
    EXPECT_EQ(image.load(big.c_str()), result_out_of_memory);
    EXPECT_EQ(image.share_count(), 0);
    // A side no surface can have is refused by libpng's limits while reading the header.
    std::string wide = write_file("wide.png", header_only(100000, 1));
    // A 100000-pixel side must be refused as damaged by both the header read and the full load.
    EXPECT_EQ(image.load_info(wide.c_str()), result_damaged);
    EXPECT_EQ(image.load(wide.c_str()), result_damaged);
    // 0x7FFFFFFF is the largest side the PNG format allows.
    std::string huge = write_file("huge.png", header_only(0x7FFFFFFF, 0x7FFFFFFF));
    EXPECT_EQ(image.load(huge.c_str()), result_damaged);
}

TEST(image_png, copies_share_the_pixels_and_keep_them_alive)
{
    png_picture p = rgb_picture(21, 5, true, 4);
    std::string path = write_file("shared.png", encode_png(p));
    auto original = std::make_unique<f_image_png>(nullptr, format_rgb565);
    ASSERT_EQ(original->load(path.c_str()), result_ok);
    // share_count counts the images that hold the same pixels.
    EXPECT_EQ(original->share_count(), 1);

    f_image copy(*original);
    EXPECT_EQ(original->share_count(), 2);
    EXPECT_EQ(copy.surface(), original->surface());
    EXPECT_EQ(copy.alpha_map(), original->alpha_map());
    auto second = std::make_unique<f_image>(copy);
    EXPECT_EQ(copy.share_count(), 3);

    // Loading the original again gives it new pixels; the copies keep the old ones.
    f_surface* first_surface = copy.surface();
    // Reloading gives the original a new surface and takes it out of the group, dropping the
    // copies' count from 3 to 2.
    ASSERT_EQ(original->load(path.c_str()), result_ok);
    EXPECT_NE(original->surface(), first_surface);
    EXPECT_EQ(original->share_count(), 1);
    EXPECT_EQ(copy.share_count(), 2);

    original.reset();
    second.reset();
    EXPECT_EQ(copy.share_count(), 1);
    // The copy's pixels must outlive the image that loaded them and still match the file.
    expect_decoded(copy, p, "copy after the original is gone");
}

TEST(image_png, reads_package_members)
{
    register_package();
    for (const char* name : {"pkg_rgba.png", "pkg_rgb.png", "pkg_rgba_interlaced.png"}) {
        f_image_png image(nullptr, format_bgrx32);
        ASSERT_EQ(image.load(name), result_ok) << name;
        expect_decoded(image, package_picture(name), name);
        f_image_png info(nullptr, format_rgb565);
        ASSERT_EQ(info.load_info(name), result_ok);
        EXPECT_EQ(info.width(), package_picture(name).width);
    }
    // A member cut short: the package's following bytes are no image data.
    f_image_png image(nullptr, format_bgrx32);
    EXPECT_EQ(image.load("pkg_truncated.png"), result_damaged);
    EXPECT_EQ(image.load("pkg_not_png.png"), result_damaged);
    EXPECT_EQ(image.load("pkg_missing.png"), result_not_found);
    // Member names are matched without regard to case.
    EXPECT_EQ(image.load("PKG_RGB.PNG"), result_ok);
    // An 8-bit grey member stops the program just as an 8-bit grey file does.
    EXPECT_EXIT(image.load("pkg_grey.png"), ::testing::ExitedWithCode(0), "Unsupported image format: 8 bits");
}

// ---------------------------------------------------------------------------------------
// Real-world files: the PNG conformance suite, libpng's damaged files and truncated copies.

namespace {

struct header_facts {
    bool valid = false;
    int width = 0, height = 0, depth = 0, colour_type = 0;
};

// The IHDR as the file's first bytes hold it, read without any decoder.
header_facts read_header_facts(const std::string& bytes)
{
    header_facts h;
    // 33 bytes are the signature, the IHDR's length and type, its 13 data bytes and its CRC; width
    // and height are big-endian at offsets 16 and 20, and depth and colour type are the bytes at
    // 24 and 25.
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return h;
    auto u32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) | (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    h.valid = true;
    h.width = static_cast<int>(u32(16));
    h.height = static_cast<int>(u32(20));
    h.depth = static_cast<unsigned char>(bytes[24]);
    h.colour_type = static_cast<unsigned char>(bytes[25]);
    return h;
}

// The file without its colour-management chunks, so that libpng's simplified reader
// delivers the stored samples (the game applies no gamma or colour profile).
std::string without_colour_chunks(const std::string& bytes)
{
    std::string out = bytes.substr(0, 8);
    std::size_t at = 8;
    // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC: 12 bytes beyond the
    // data.
    while (at + 12 <= bytes.size()) {
        std::uint32_t length = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
                               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
                               static_cast<unsigned char>(bytes[at + 3]);
        // Comparing with the bytes left keeps at + 12 + length from overflowing; a chunk that runs
        // past the end stops the walk.
        if (length > bytes.size() - at - 12)
            break;
        std::string type = bytes.substr(at + 4, 4);
        if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
            out += bytes.substr(at, 12 + length);
        at += 12 + length;
    }
    // Bytes the walk could not parse are kept as they are, so a cut file stays cut.
    out += bytes.substr(at);
    return out;
}

// libpng's simplified reader: blue, green, red, alpha per pixel; empty on failure.
std::vector<std::uint8_t> reference_decode(const std::string& bytes)
{
    std::string plain = without_colour_chunks(bytes);
    png_image image;
    // The simplified API needs a zeroed png_image with its version set.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, plain.data(), plain.size()))
        return {};
    // Set after begin_read, to ask for four bytes per pixel in blue, green, red, alpha order.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Row stride 0 asks for the default packed stride; any failure returns an empty vector.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pixels;
}

std::vector<fs::path> corpus_files()
{
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(fs::path(BRINDLEMOOR_CORPUS) / "png"))
        if (e.is_regular_file())
            files.push_back(e.path());
    // Sorted so files are checked and reported in the same order on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// Every file through the loader: 8-bit RGB and RGBA files must decode as libpng's own
// reader decodes them, damaged ones give a result code. Files in other formats must stop
// with message 7 instead; they are checked (in child processes) only when
// unsupported_ones is set, the rest only when it is not.
void run_corpus(bool unsupported_ones)
{
    std::vector<fs::path> files = corpus_files();
    // A corpus of fewer than 201 files would not be the full set.
    ASSERT_GT(files.size(), 200u);
    int decoded = 0, refused = 0, stopped = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        std::string bytes = read_file(file);
        header_facts facts = read_header_facts(bytes);
        f_image_png probe(nullptr, format_bgrx32);
        int info = probe.load_info(file.c_str());
        // Files whose header load_info refuses are checked only in the supported run: the code
        // must be result_damaged and a full load must give it too.
        if (info != result_ok) {
            if (unsupported_ones)
                continue;
            EXPECT_EQ(info, result_damaged);
            f_image_png image(nullptr, format_bgrx32);
            EXPECT_EQ(image.load(file.c_str()), info);
            ++refused;
            continue;
        }
        ASSERT_TRUE(facts.valid);
        EXPECT_EQ(probe.width(), facts.width);
        EXPECT_EQ(probe.height(), facts.height);
        int channels = png_channels(facts.colour_type);
        EXPECT_EQ(probe.bits_per_pixel(), facts.depth * channels);
        // Only 8-bit files with 3 or 4 channels are supported; all others must stop the program.
        bool unsupported = facts.depth != 8 || (channels != 3 && channels != 4);
        // Each run checks only its own half of the files.
        if (unsupported != unsupported_ones)
            continue;
        if (unsupported) {
            std::string message = "Unsupported image format: " + std::to_string(probe.bits_per_pixel()) + " bits";
            EXPECT_EXIT(
                {
                    f_image_png image(nullptr, format_rgb565);
                    image.load(file.c_str());
                },
                ::testing::ExitedWithCode(0), message);
            ++stopped;
            continue;
        }

        std::vector<std::uint8_t> reference = reference_decode(bytes);
        for (int format : {format_bgrx32, format_rgb565}) {
            f_image_png image(nullptr, format);
            int result = image.load(file.c_str());
            // A refused file ends its checks at the first format; the refusal is accepted only if
            // libpng also refuses it or the file has no IEND.
            if (result != result_ok) {
                EXPECT_EQ(result, result_damaged);
                // Only a file without its end chunk is refused although its pixels decode.
                if (!reference.empty()) {
                    EXPECT_EQ(bytes.find("IEND"), std::string::npos) << "refused a file libpng's own reader decodes";
                }
                ++refused;
                break;
            }
            // Anything this loader decodes, libpng must decode too, at full size.
            ASSERT_EQ(reference.size(), static_cast<std::size_t>(facts.width) * facts.height * 4)
                << "decoded a file libpng's own reader refuses";
            f_surface* s = image.surface();
            int wrong = 0, wrong_alpha = 0;
            for (int y = 0; y < facts.height; ++y) {
                for (int x = 0; x < facts.width; ++x) {
                    const std::uint8_t* q = &reference[(static_cast<std::size_t>(y) * facts.width + x) * 4];
                    // The reference is blue, green, red, alpha, so red is q[2].
                    std::uint32_t rgb = (q[2] << 16) | (q[1] << 8) | q[0];
                    if (pixel_at(s, x, y) != (map_colour_for_format(format, rgb) & key_mask(format)))
                        ++wrong;
                    if (channels == 4 && image.alpha_map()[y * facts.width + x] != q[3])
                        ++wrong_alpha;
                }
            }
            EXPECT_EQ(wrong, 0) << "format " << format;
            EXPECT_EQ(wrong_alpha, 0);
            EXPECT_EQ(image.alpha_map() != nullptr, channels == 4);
            // Counted once per file, for the first format.
            if (format == format_bgrx32)
                ++decoded;
        }
    }
    std::printf("corpus: %d decoded, %d refused with a result code, %d stopped with message 7\n", decoded, refused,
                stopped);
    // Each run must meet enough files of its kind, or the corpus would prove little.
    if (unsupported_ones)
        EXPECT_GT(stopped, 100);
    else
        EXPECT_GT(decoded, 30);
}

} // namespace

TEST(image_png_corpus, rgb_and_rgba_files_decode_as_libpng_does_and_damaged_ones_are_refused)
{
    SKIP_WITHOUT_CORPUS();
    run_corpus(false);
}

// With the _death suffix googletest runs this test ahead of the others, as it runs all death tests
// first.
TEST(image_png_corpus_death, files_in_other_formats_stop_with_message_7)
{
    SKIP_WITHOUT_CORPUS();
    run_corpus(true);
}
