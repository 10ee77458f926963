// Times every surface kernel in a 16- and a 32-bit format on 212 x 212 and 800 x 600 pictures,
// each call right after a memcpy of the same bytes and a call of pixman's nearest equivalent, so
// the ratios hold when the machine's speed drifts. The ratios compare the median call of each,
// so calls that another process interrupted do not count. Counters:
//   vs_memcpy    memcpy time / kernel time (1 = as fast as copying the bytes)
//   pixman_vs_memcpy  memcpy time / pixman time
//   vs_pixman    pixman time / kernel time (above 1 = faster than pixman)
// The read_* rows time plain reads of the pictures a kernel must read: no kernel that reads them
// can beat its row's ratio.
// Run: build/bench_surface [--path=plain|sse2|avx2|avx512] [benchmark flags]
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "f_surface.h"
#include "f_surface_kernels.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int amount = 100;

struct picture_pair {
    int format, width, height, bytes;
    std::unique_ptr<f_surface> source, target;
    std::vector<std::int16_t> alpha;
    // pixman's copies of the same pictures, and its masks
    std::vector<std::uint32_t> p_source, p_target, p_alpha;
    pixman_image_t *ps = nullptr, *pd = nullptr, *pa = nullptr, *solid_mask = nullptr, *solid_colour = nullptr;
    // memcpy's bytes
    std::vector<std::uint8_t> m_from, m_to;

    picture_pair(int format_code, int w, int h)
        : format(format_code), width(w), height(h), bytes(bytes_per_pixel(format_code))
    {
        source = std::make_unique<f_surface>(nullptr, w, h, format);
        target = std::make_unique<f_surface>(nullptr, w, h, format);
        std::uint32_t key = map_colour_for_format(format, 0xFF00FF);
        source->set_colour_key(key);
        target->set_colour_key(key);
        std::mt19937 random(3);
        alpha.resize(static_cast<std::size_t>(w * h));
        int pitch;
        std::uint8_t* s = source->lock(&pitch);
        std::uint8_t* d = target->lock(&pitch);
        // A picture with a quarter of key pixels in runs, as sprites have.
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool keyed = ((x / 8 + y / 8) % 4) == 0;
                std::uint32_t v = keyed ? key : map_colour_for_format(format, random() & 0xFFFFFF);
                std::uint32_t u = map_colour_for_format(format, random() & 0xFFFFFF);
                std::memcpy(s + y * pitch + x * bytes, &v, static_cast<std::size_t>(bytes));
                std::memcpy(d + y * pitch + x * bytes, &u, static_cast<std::size_t>(bytes));
                alpha[static_cast<std::size_t>(y * w + x)] = static_cast<std::int16_t>(keyed ? 999 : random() % 257);
            }
        }
        int stride = pitch;
        pixman_format_code_t pf = bytes == 2 ? PIXMAN_r5g6b5 : PIXMAN_a8r8g8b8;
        p_source.resize(static_cast<std::size_t>(stride * h / 4));
        p_target.resize(static_cast<std::size_t>(stride * h / 4));
        std::memcpy(p_source.data(), s, static_cast<std::size_t>(stride * h));
        std::memcpy(p_target.data(), d, static_cast<std::size_t>(stride * h));
        if (bytes == 4) {
            // Keying in pixman's terms: key pixels fully transparent, the others opaque.
            for (int i = 0; i < stride * h / 4; ++i)
                p_source[static_cast<std::size_t>(i)] =
                    (p_source[static_cast<std::size_t>(i)] & 0xFFFFFF) == key ? 0 : p_source[static_cast<std::size_t>(i)] | 0xFF000000;
        }
        ps = pixman_image_create_bits(pf, w, h, p_source.data(), stride);
        pd = pixman_image_create_bits(bytes == 2 ? PIXMAN_r5g6b5 : PIXMAN_x8r8g8b8, w, h, p_target.data(), stride);
        int a_stride = (w + 3) & ~3;
        p_alpha.resize(static_cast<std::size_t>(a_stride * h / 4));
        auto* a8 = reinterpret_cast<std::uint8_t*>(p_alpha.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                a8[y * a_stride + x] = static_cast<std::uint8_t>(255 - std::min(255, alpha[static_cast<std::size_t>(y * w + x)] & 0x1FF));
        pa = pixman_image_create_bits(PIXMAN_a8, w, h, p_alpha.data(), a_stride);
        pixman_color_t m{0, 0, 0, static_cast<std::uint16_t>((256 - amount) * 256 - 1)};
        solid_mask = pixman_image_create_solid_fill(&m);
        pixman_color_t c{0x5A5A, 0x3C3C, 0x9696, 0xFFFF};
        solid_colour = pixman_image_create_solid_fill(&c);
        source->unlock();
        target->unlock();
        m_from.assign(static_cast<std::size_t>(w * h * bytes), 1);
        m_to.assign(static_cast<std::size_t>(w * h * bytes), 2);
    }

    ~picture_pair()
    {
        for (pixman_image_t* i : {ps, pd, pa, solid_mask, solid_colour})
            pixman_image_unref(i);
    }
};

// Reads every byte of the given pictures with the widest loads and nothing else: the least time
// any kernel that must read them can take, as the memory system sets it.
__attribute__((target("avx512f"))) std::uint64_t read_wide(const std::uint8_t* p, std::size_t bytes)
{
    __m512i a = _mm512_setzero_si512(), b = a;
    std::size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        a = _mm512_xor_si512(a, _mm512_loadu_si512(p + i));
        b = _mm512_xor_si512(b, _mm512_loadu_si512(p + i + 64));
    }
    alignas(64) std::uint64_t lanes[8];
    _mm512_store_si512(lanes, _mm512_xor_si512(a, b));
    return lanes[0] ^ lanes[7] ^ i;
}

__attribute__((target("avx2"))) std::uint64_t read_avx2(const std::uint8_t* p, std::size_t bytes)
{
    __m256i a = _mm256_setzero_si256(), b = a;
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        a = _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
        b = _mm256_xor_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
    }
    __m256i c = _mm256_xor_si256(a, b);
    return static_cast<std::uint64_t>(_mm256_extract_epi64(c, 0) ^ _mm256_extract_epi64(c, 3)) + i;
}

std::uint64_t read_all(const std::uint8_t* p, std::size_t bytes)
{
    static const bool wide = __builtin_cpu_supports("avx512f");
    return wide ? read_wide(p, bytes) : read_avx2(p, bytes);
}

// The bytes of a surface's rows, padding included, as the kernels reach them.
std::uint64_t read_surface(f_surface& s)
{
    int pitch;
    const std::uint8_t* p = s.lock(&pitch);
    std::uint64_t r = read_all(p, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(s.height()));
    s.unlock();
    return r;
}

struct kernel {
    const char* name;
    std::function<void(picture_pair&)> run;
    std::function<void(picture_pair&)> pixman; // empty where pixman has nothing alike
};

const kernel kernels[] = {
    {"blit", [](picture_pair& p) { p.target->blit(p.source.get(), 0, 0, 0, 0, p.width, p.height); },
     [](picture_pair& p) { pixman_image_composite32(PIXMAN_OP_SRC, p.ps, nullptr, p.pd, 0, 0, 0, 0, 0, 0, p.width, p.height); }},
    {"blit_keyed", [](picture_pair& p) { p.target->blit_keyed(p.source.get(), 0, 0, 0, 0, p.width, p.height); },
     [](picture_pair& p) { pixman_image_composite32(PIXMAN_OP_SRC, p.ps, nullptr, p.pd, 0, 0, 0, 0, 0, 0, p.width, p.height); }},
    {"tint", [](picture_pair& p) { p.target->tint(p.source.get(), 0, 0, 0, 0, p.width, p.height, amount, 0x5A3C96); },
     [](picture_pair& p) {
         pixman_image_composite32(PIXMAN_OP_OVER, p.solid_colour, p.solid_mask, p.pd, 0, 0, 0, 0, 0, 0, p.width, p.height);
     }},
    {"tint_keyed",
     [](picture_pair& p) { p.target->tint_keyed(p.source.get(), 0, 0, 0, 0, p.width, p.height, amount, 0x5A3C96); },
     [](picture_pair& p) {
         pixman_image_composite32(PIXMAN_OP_OVER, p.solid_colour, p.solid_mask, p.pd, 0, 0, 0, 0, 0, 0, p.width, p.height);
     }},
    {"blend_keyed", [](picture_pair& p) { p.target->blend_keyed(p.source.get(), 0, 0, 0, 0, p.width, p.height, amount); },
     [](picture_pair& p) {
         pixman_image_composite32(PIXMAN_OP_OVER, p.ps, p.solid_mask, p.pd, 0, 0, 0, 0, 0, 0, p.width, p.height);
     }},
    {"blend_alpha_map",
     [](picture_pair& p) {
         p.target->blend_alpha_map(p.source.get(), 0, 0, 0, 0, p.width, p.height, 0, p.alpha.data());
     },
     [](picture_pair& p) { pixman_image_composite32(PIXMAN_OP_OVER, p.ps, p.pa, p.pd, 0, 0, 0, 0, 0, 0, p.width, p.height); }},
    {"punch", [](picture_pair& p) { p.target->punch(p.source.get(), 0, 0, 0, 0, p.width, p.height); }, nullptr},
    // The memory floors: reading the source alone (what a copy must read), the source and the
    // target (a blend), and both with the alpha map (the alpha-map blend).
    {"read_source", [](picture_pair& p) { benchmark::DoNotOptimize(read_surface(*p.source)); }, nullptr},
    // An opaque copy of the rows with the widest vector loads and stores, as a keyed copy makes
    // them: unlike memcpy's string copy, such stores fetch each target line before writing it.
    {"vector_copy",
     [](picture_pair& p) {
         f_kernel_args a;
         int source_pitch, target_pitch;
         a.source = p.source->lock(&source_pitch);
         a.target = p.target->lock(&target_pitch);
         a.source_pitch = source_pitch;
         a.target_pitch = target_pitch;
         a.width = p.width * p.bytes;
         a.height = p.height;
         surface_kernels().copy(a);
         p.target->unlock();
         p.source->unlock();
     },
     nullptr},
    {"read_source_target",
     [](picture_pair& p) { benchmark::DoNotOptimize(read_surface(*p.source) + read_surface(*p.target)); }, nullptr},
    {"read_source_target_alpha",
     [](picture_pair& p) {
         benchmark::DoNotOptimize(read_surface(*p.source) + read_surface(*p.target) +
                                  read_all(reinterpret_cast<const std::uint8_t*>(p.alpha.data()), p.alpha.size() * 2));
     },
     nullptr},
    {"fill", [](picture_pair& p) { p.target->fill(0, 0, p.width, p.height, 0x1234); },
     [](picture_pair& p) {
         int pitch;
         p.target->lock(&pitch);
         p.target->unlock();
         pixman_fill(p.p_target.data(), pitch / 4, p.bytes * 8, 0, 0, p.width, p.height, 0x1234);
     }},
};

double seconds(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

double median(std::vector<double>& v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void run(benchmark::State& state, const kernel* k, int format, int w, int h)
{
    picture_pair p(format, w, h);
    std::vector<double> memcpy_times, kernel_times, pixman_times;
    for (auto _ : state) {
        auto t0 = clock_type::now();
        std::memcpy(p.m_to.data(), p.m_from.data(), p.m_to.size());
        benchmark::ClobberMemory();
        auto t1 = clock_type::now();
        k->run(p);
        benchmark::ClobberMemory();
        auto t2 = clock_type::now();
        if (k->pixman)
            k->pixman(p);
        benchmark::ClobberMemory();
        auto t3 = clock_type::now();
        memcpy_times.push_back(seconds(t0, t1));
        kernel_times.push_back(seconds(t1, t2));
        pixman_times.push_back(seconds(t2, t3));
        state.SetIterationTime(seconds(t1, t2));
    }
    double t_memcpy = median(memcpy_times), t_kernel = median(kernel_times), t_pixman = median(pixman_times);
    state.counters["vs_memcpy"] = t_memcpy / t_kernel;
    state.counters["memcpy_us"] = t_memcpy * 1e6;
    state.counters["kernel_us"] = t_kernel * 1e6;
    if (k->pixman) {
        state.counters["pixman_vs_memcpy"] = t_memcpy / t_pixman;
        state.counters["vs_pixman"] = t_pixman / t_kernel;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * p.bytes);
    state.SetLabel(surface_kernels().name);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--path=", 0) == 0) {
            std::string name = a.substr(7);
            f_surface_path path = name == "plain" ? path_plain : name == "sse2" ? path_sse2 : name == "avx2" ? path_avx2 : path_avx512;
            if (!select_surface_path(path)) {
                std::fprintf(stderr, "path %s cannot run here\n", name.c_str());
                return 1;
            }
            continue;
        }
        rest.push_back(argv[i]);
    }
    for (const kernel& k : kernels) {
        for (int format : {3, 7}) {
            for (auto size : {std::pair{212, 212}, std::pair{800, 600}}) {
                std::string name = std::string(k.name) + (format == 3 ? "/16bit/" : "/32bit/") +
                                   std::to_string(size.first) + "x" + std::to_string(size.second);
                benchmark::RegisterBenchmark(name.c_str(), run, &k, format, size.first, size.second)
                    ->UseManualTime()
                    ->MinTime(0.05);
            }
        }
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
