// One full-power stroke of the ball simulation (no drawing) on a walled 20 x 20 hole whose
// floor pixels all count, with a round ball picture of the size the renderer gives.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "g_hole_physics.h"

namespace {

class bench_hole_physics : public g_hole_physics {
public:
    bench_hole_physics() : g_hole_physics(ball_normal), codes_(424 * 212, 1)
    {
        std::string text = "3\nsheet.png\n20\n10,10,0\n2,2,50,0\n";
        for (int j = 0; j < 20; ++j) {
            for (int i = 0; i < 20; ++i)
                text += (i == 0 || j == 0 || i == 19 || j == 19) ? "00b " : "00a ";
            text += "\n";
        }
        parse_map(text.data(), static_cast<int>(text.size()));
        // Block (1, 0): a wall all over, facing every way the ball comes from.
        for (int y = 0; y < 212; ++y)
            for (int x = 212; x < 424; ++x)
                codes_[static_cast<std::size_t>(y * 424 + x)] = static_cast<std::uint8_t>(76 + (x + y) % 180);
        set_tile_codes(codes_.data(), 424, 212);
        std::vector<std::uint8_t> mask(sprite_size * sprite_size, 0);
        for (int y = 91; y <= 107; ++y)
            for (int x = 97; x <= 114; ++x) {
                double dx = x - 105.5, dy = (y - 99) * 1.06;
                if (dx * dx + dy * dy <= 81.0)
                    mask[static_cast<std::size_t>(y * sprite_size + x)] = 1;
            }
        set_ball_picture(mask.data());
    }

private:
    std::vector<std::uint8_t> codes_;
};

void full_power_stroke(benchmark::State& state)
{
    bench_hole_physics hole;
    int ticks = 0;
    for (auto _ : state) {
        hole.place_ball(hole.start_x(), hole.start_y(), 0);
        hole.set_aim(static_cast<int>(state.iterations() * 37 % 360));
        hole.set_power(256);
        hole.begin_stroke();
        ticks = 1;
        while (hole.step())
            ++ticks;
        benchmark::DoNotOptimize(hole.ball());
    }
    state.counters["ticks"] = ticks;
}

} // namespace

BENCHMARK(full_power_stroke)->Unit(benchmark::kMillisecond);
