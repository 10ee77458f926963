// PNG decoding of the game's two typical pictures (a 1024 x 600 RGB background and a
// 3392 x 848 RGBA tile sheet) by f_image_png, beside libpng's simplified reader of the
// same files.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "f_image_png.h"
#include "f_surface.h"
#include "png_writer.h"

namespace {

// Smooth shading with a little grain, as painted art has; the alpha channel holds blocks of
// a few codes, as the tile sheets' surface codes do.
png_picture artwork(int width, int height, bool alpha)
{
    png_picture p;
    p.width = width;
    p.height = height;
    p.colour_type = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    p.depth = 8;
    int channels = alpha ? 4 : 3;
    p.samples.resize(static_cast<std::size_t>(width) * height * channels);
    // The seed is fixed, so every run writes the same pixels; each pixel advances a linear
    // congruential step before its colour is made.
    std::uint32_t seed = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top three bits give 0 to 7, so grain runs from -4 to 3; a seed with top bits 111
            // adds 3 to each channel.
            int grain = static_cast<int>(seed >> 29) - 4;
            std::uint8_t* q = &p.samples[(static_cast<std::size_t>(y) * width + x) * channels];
            double u = x / 53.0, v = y / 37.0;
            q[0] = static_cast<std::uint8_t>(std::clamp(128 + 90 * std::sin(u) + grain, 0.0, 255.0));
            q[1] = static_cast<std::uint8_t>(std::clamp(128 + 90 * std::cos(v + u / 3) + grain, 0.0, 255.0));
            q[2] = static_cast<std::uint8_t>(std::clamp(100 + 60 * std::sin(u + v) + grain, 0.0, 255.0));
            // Alpha is laid out in blocks 212 wide and 53 tall, holding codes 0, 40, 80, 120 or
            // 160; at x = 500, y = 100 the sum is 2 + 1 = 3, giving 120.
            if (alpha)
                q[3] = static_cast<std::uint8_t>(((x / 212 + y / 53) % 5) * 40);
        }
    }
    return p;
}

// The process id in both names keeps benchmark runs that overlap from writing over each other's
// files; the destructor deletes them.
struct bench_files {
    bench_files()
    {
        std::filesystem::path dir = std::filesystem::temp_directory_path();
        background = (dir / ("brindlemoor_bench_background_" + std::to_string(getpid()) + ".png")).string();
        tiles = (dir / ("brindlemoor_bench_tiles_" + std::to_string(getpid()) + ".png")).string();
        // Encoding happens here, once, so its cost never enters a timed loop.
        std::ofstream(background, std::ios::binary) << encode_png(artwork(1024, 600, false));
        std::ofstream(tiles, std::ios::binary) << encode_png(artwork(3392, 848, true));
    }
    ~bench_files()
    {
        std::filesystem::remove(background);
        std::filesystem::remove(tiles);
    }
    std::string background;
    std::string tiles;
};

const bench_files& files()
{
    // The function-local static makes both files on the first call, which comes before a timing
    // loop starts, and removes them at program exit.
    static bench_files f;
    return f;
}

void load_with_f_image_png(benchmark::State& state, const std::string& path)
{
    // The pixel format comes from the benchmark's Arg, so each format gets its own run.
    int format = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The image is built inside the loop, so each iteration also pays for a new surface.
        f_image_png image(nullptr, format);
        if (image.load(path.c_str()) != result_ok)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.surface());
    }
}

void load_with_simplified_reader(benchmark::State& state, const std::string& path, png_uint_32 format)
{
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            state.SkipWithError(image.message);
            break;
        }
        // The format is set after the header is read and before PNG_IMAGE_SIZE, which uses it to
        // size the buffer.
        image.format = format;
        // A fresh buffer each time, as every load of a picture needs one.
        std::unique_ptr<png_byte[]> pixels(new png_byte[PNG_IMAGE_SIZE(image)]);
        // A row stride of 0 asks for tightly packed rows; no background colour or colour map is
        // given.
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr))
            state.SkipWithError(image.message);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void background_f_image_png(benchmark::State& state)
{
    load_with_f_image_png(state, files().background);
}
void background_simplified(benchmark::State& state)
{
    // BGR here and BGRA for the tile sheet match whether the file carries alpha.
    load_with_simplified_reader(state, files().background, PNG_FORMAT_BGR);
}
void tiles_f_image_png(benchmark::State& state)
{
    load_with_f_image_png(state, files().tiles);
}
void tiles_simplified(benchmark::State& state)
{
    load_with_simplified_reader(state, files().tiles, PNG_FORMAT_BGRA);
}

} // namespace

// Argument: the image's pixel format (3 = 16-bit 5-6-5, 7 = 32-bit).
BENCHMARK(background_f_image_png)->Arg(format_rgb565)->Arg(format_bgrx32)->Unit(benchmark::kMillisecond);
// It has no argument, as the simplified reader's output format is fixed for each file.
BENCHMARK(background_simplified)->Unit(benchmark::kMillisecond);
BENCHMARK(tiles_f_image_png)->Arg(format_rgb565)->Arg(format_bgrx32)->Unit(benchmark::kMillisecond);
BENCHMARK(tiles_simplified)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
