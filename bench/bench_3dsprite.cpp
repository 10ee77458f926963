// Frame cost of a 3D sprite: render plus copy_to_surface of a 212 x 212 picture with a
// textured model of 2,000 triangles, on whatever OpenGL the EGL display offers (Mesa's
// software renderer on machines without a GPU).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "f_glrender_platform.h"
#include "f_scene_3ds.h"
#include "g_3dsprite.h"
#include "model3ds_shapes.h"
#include "model3ds_writer.h"

namespace {

void load_textured_sphere(f_scene_3ds& scene)
{
    model3ds::scene s;
    s.materials.push_back({"skin"});
    // 2 * 40 * (26 - 1) = 2,000 triangles.
    model3ds::mesh ball = model3ds::sphere("ball", 40, 26, 40);
    s.meshes.push_back(ball);
    auto path = std::filesystem::temp_directory_path() / ("brindlemoor_bench_" + std::to_string(getpid()) + ".3ds");
    std::ofstream(path, std::ios::binary) << model3ds::write(s);
    scene.load(path.c_str());
    std::filesystem::remove(path);
}

// A 64 x 64 checker texture under the scene's first texture name.
void upload_checker(int name)
{
    std::vector<std::uint8_t> rgb(64 * 64 * 3);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            bool light = ((x / 8) + (y / 8)) % 2 == 0;
            std::uint8_t* p = &rgb[(y * 64 + x) * 3u];
            p[0] = light ? 240 : 60;
            p[1] = light ? 200 : 40;
            p[2] = light ? 120 : 30;
        }
    }
    f_glrender_platform::upload_texture(name, 64, 64, rgb.data());
}

void render_textured_sprite(benchmark::State& state)
{
    f_scene_3ds ball;
    load_textured_sphere(ball);
    g_3dsprite sprite(nullptr);
    sprite.add_object(&ball);
    upload_checker(ball.texture_base());
    float angle = 0;
    for (auto _ : state) {
        ball.set_rotation({0, 0, angle});
        angle += 3;
        sprite.render();
        benchmark::ClobberMemory();
    }
    int triangles = 0;
    for (int i = 0; i < ball.mesh_count(); ++i)
        triangles += ball.mesh(i).face_count();
    state.counters["triangles"] = triangles;
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    sprite.remove_object(&ball);
}
BENCHMARK(render_textured_sprite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
