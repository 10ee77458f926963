#pragma once

#include <cstddef>
#include <cstdint>

// Pixel layouts that share one kernel: the channel order of the 24- and 32-bit formats does not
// matter to the arithmetic, only the field widths do.
enum f_kernel_family : int {
    family_rgb555 = 0, // format 1 (and 2)
    family_rgb565 = 1, // format 3 (and 4)
    family_24 = 2,     // formats 5 and 6
    family_32 = 3,     // formats 7 to 10
    family_count = 4,
};

// The kernel family of a pixel format code; -1 for an unknown code.
int kernel_family(int format);

// Everything a rectangle kernel needs; pitches in bytes, the alpha pitch in entries.
struct f_kernel_args {
    const std::uint8_t* source = nullptr;
    std::ptrdiff_t source_pitch = 0;
    std::uint8_t* target = nullptr;
    std::ptrdiff_t target_pitch = 0;
    int width = 0;
    int height = 0;
    // 0..256: the tint amount or the blend transparency.
    int factor = 0;
    // The tint colour or the fill value, masked to the family's pixel width.
    std::uint32_t colour = 0;
    // The source's colour key, masked to the bits that are compared (16 or 24).
    std::uint32_t source_key = 0;
    // The value punch writes: the target's colour key.
    std::uint32_t target_key = 0;
    // Per source pixel transparency for blend_alpha_map.
    const std::int16_t* alpha = nullptr;
    std::ptrdiff_t alpha_pitch = 0;
};

using f_kernel = void (*)(const f_kernel_args&);

// One set of pixel kernels, indexed by family. Every set computes exactly the pictures of the
// plain set (which is the reference), and never writes a pixel that a keyed operation leaves out.
struct f_surface_kernels {
    const char* name;
    // Opaque copy of rows between two surfaces; args.width counts bytes, not pixels.
    f_kernel copy;
    f_kernel blit_keyed[family_count];
    f_kernel fill[family_count];
    f_kernel tint[family_count];
    f_kernel tint_keyed[family_count];
    f_kernel blend_keyed[family_count];
    f_kernel blend_alpha_map[family_count];
    f_kernel punch[family_count];
};

enum f_surface_path : int {
    path_plain = 0, // portable, per pixel: the reference
    path_sse2 = 1,
    path_avx2 = 2,
    path_avx512 = 3, // F, BW, VL and VBMI2
    path_count = 4,
};

// The kernels in use; the first call picks the widest set the processor supports.
const f_surface_kernels& surface_kernels();
// The set of one path, or null when this processor (or this build) cannot run it.
const f_surface_kernels* surface_kernels_for(f_surface_path path);
// Makes every surface operation use one path (tests and benchmarks); false if it cannot run here.
bool select_surface_path(f_surface_path path);
f_surface_path selected_surface_path();

// The sets themselves, each defined in its own source.
extern const f_surface_kernels surface_kernels_plain;
#if defined(BRINDLEMOOR_SIMD_X86)
// Null where a format is left to the plain kernels.
extern const f_surface_kernels surface_kernels_sse2;
extern const f_surface_kernels surface_kernels_avx2;
extern const f_surface_kernels surface_kernels_avx512;
#endif

// The 257 combined transparencies of blend_alpha_map for an overall transparency f:
// entry a = 256 - floor((256 - f) * (256 - a) / 256).
inline int combined_transparency(int f, int a)
{
    return 256 - (((256 - f) * (256 - a)) >> 8);
}
