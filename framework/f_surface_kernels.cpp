// Picks the widest kernel set the processor can run, once, and lets tests force another.
#include "f_surface_kernels.h"

namespace {

bool path_supported(f_surface_path path)
{
    switch (path) {
    case path_plain: return true;
#if defined(BRINDLEMOOR_SIMD_X86)
    case path_sse2: return true; // part of every x86-64 processor
    case path_avx2:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
    case path_avx512:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2");
#endif
    default: return false;
    }
}

const f_surface_kernels* widest_kernels()
{
    // True for the plain path always; SSE2 needs only an x86 build, the wider paths ask the
    // processor, and AVX-512 needs all four of its extensions.
    for (int p = path_count - 1; p > path_plain; --p) {
        if (const f_surface_kernels* k = surface_kernels_for(static_cast<f_surface_path>(p)))
            return k;
    }
    return &surface_kernels_plain;
}

// A set with its gaps (the formats it leaves to narrower kernels) filled from another set.
f_surface_kernels completed(const f_surface_kernels& k, const f_surface_kernels& narrower)
{
    f_surface_kernels c = k;
    // These point into c's own arrays, so each write below fills a null slot of the copy for that
    // family, never of k.
    f_kernel* slots[] = {c.blit_keyed, c.fill, c.tint, c.tint_keyed, c.blend_keyed, c.blend_alpha_map, c.punch};
    const f_kernel* fallback[] = {narrower.blit_keyed, narrower.fill, narrower.tint, narrower.tint_keyed,
                                  narrower.blend_keyed, narrower.blend_alpha_map, narrower.punch};
    for (std::size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i)
        for (int f = 0; f < family_count; ++f)
            if (slots[i][f] == nullptr)
                slots[i][f] = fallback[i][f];
    return c;
}

const f_surface_kernels* active_kernels = nullptr;
f_surface_path active_path = path_plain;

} // namespace

int kernel_family(int format)
{
    switch (format) {
    case 1:
    case 2: return family_rgb555;
    case 3:
    case 4: return family_rgb565;
    case 5:
    case 6: return family_24;
    case 7:
    case 8:
    case 9:
    case 10: return family_32;
    // Any other format has no family, and callers get -1.
    default: return -1;
    }
}

const f_surface_kernels* surface_kernels_for(f_surface_path path)
{
    if (!path_supported(path))
        return nullptr;
    switch (path) {
#if defined(BRINDLEMOOR_SIMD_X86)
    case path_sse2: {
        static const f_surface_kernels sse2 = completed(surface_kernels_sse2, surface_kernels_plain);
        return &sse2;
    }
    case path_avx2: {
        static const f_surface_kernels avx2 = completed(surface_kernels_avx2, surface_kernels_plain);
        return &avx2;
    }
    case path_avx512: {
        // Gaps are filled from the completed AVX2 set, so a family left null here takes AVX2's
        // kernel, or plain's where AVX2 has none too.
        static const f_surface_kernels avx512 = completed(surface_kernels_avx512, *surface_kernels_for(path_avx2));
        return &avx512;
    }
#endif
    default: return &surface_kernels_plain;
    }
}

const f_surface_kernels& surface_kernels()
{
    if (active_kernels == nullptr) {
        active_kernels = widest_kernels();
        // Each set is one static object per path, so comparing pointers recovers which path
        // widest_kernels chose.
        for (int p = 0; p < path_count; ++p) {
            if (surface_kernels_for(static_cast<f_surface_path>(p)) == active_kernels)
                active_path = static_cast<f_surface_path>(p);
        }
    }
    return *active_kernels;
}

bool select_surface_path(f_surface_path path)
{
    const f_surface_kernels* k = surface_kernels_for(path);
    // An unsupported path leaves the current choice unchanged; a successful call also keeps
    // surface_kernels from choosing on its own later.
    if (k == nullptr)
        return false;
    active_kernels = k;
    active_path = path;
    return true;
}

f_surface_path selected_surface_path()
{
    // Makes the first choice if none was made, so the path reported matches the kernels in use.
    surface_kernels();
    return active_path;
}
