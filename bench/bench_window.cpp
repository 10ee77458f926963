// The toolkit's frame: composing a typical menu screen (opaque background, translucent
// panel, anti-aliased labels, an edit field) for the whole screen or a few rectangles, and
// collecting random invalidations into the disjoint dirty list.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "f_dirty_list.h"
#include "f_display.h"
#include "f_event.h"
#include "f_font.h"
#include "f_surface.h"
#include "f_window.h"
#include "f_window_edit.h"
#include "f_window_text.h"

namespace {

// Builds an 800 x 600 screen: an opaque background, a translucent colour-keyed panel with eight
// alpha-mapped text lines and an edit field, all held by one root window.
struct screen {
    f_display* display;
    f_window* root;
    f_font* font;

    screen()
    {
        // The last argument 0 keeps a driver already set in the environment; otherwise SDL's dummy
        // driver runs the benchmark without a real window.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        display = new f_display("bench", 800, 600);
        display->show();
        root = new f_window(display);
        font = new f_font(display);
        font->load("/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf");
        font->set_pixel_size(24);
        f_window* back = new f_window(root, 0, 0, 800, 600, mode_opaque, 0);
        back->create_surface();
        back->surface()->fill(0, 0, 800, 600, display->map_colour(0x406080));
        back->set_visible(true);
        f_window* panel = new f_window(root, 200, 100, 400, 400, mode_translucent, 90);
        panel->create_surface();
        panel->surface()->set_colour_key(display->map_colour(0xFF00FF));
        panel->surface()->fill(0, 0, 400, 400, display->map_colour(0x10183A));
        panel->set_visible(true);
        for (int i = 0; i < 8; ++i) {
            f_window_text* t = new f_window_text(panel, 20, 20 + 40 * i, 360, 30, mode_alpha_mapped, 40);
            t->set_font(font);
            t->set_text_colour(0xFFFFFF);
            t->set_text("The quick brown fox jumps");
            t->set_visible(true);
        }
        f_window_edit* edit = new f_window_edit(panel, 20, 350, 300, 34, mode_translucent, 40);
        edit->set_font(font);
        edit->set_text_colour(0xFFFFFF);
        edit->set_background_colours(0x4C092A, 0x772B4E);
        edit->set_text("Player");
        edit->set_visible(true);
        // One frame is composed here, so the first composition happens before any benchmark timing
        // starts.
        frame();
    }

    ~screen()
    {
        // The root goes first, so the windows that were given the font and display are deleted
        // before either of them.
        delete root;
        delete font;
        delete display;
    }

    // A frame is one tick event handed to the window system's static dispatcher.
    static void frame() { f_window::dispatch(f_event{event_tick, 0, 0, 20}); }
};

void full_screen_frame(benchmark::State& state)
{
    screen s;
    for (auto _ : state) {
        // Invalidating the whole screen every iteration makes each frame redraw all 800 x 600
        // pixels, the count reported as items.
        s.root->invalidate(0, 0, 800, 600);
        screen::frame();
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(full_screen_frame)->Unit(benchmark::kMillisecond);

// A button-sized repaint over the panel: what a hover change costs.
void small_repaint_frame(benchmark::State& state)
{
    screen s;
    for (auto _ : state) {
        // The rectangle spans x 220 to 390 and y 160 to 200, inside the panel at 200, 100 sized
        // 400 x 400, so it repaints the background, the translucent panel and text lines over it.
        s.root->invalidate(220, 160, 170, 40);
        screen::frame();
    }
}
BENCHMARK(small_repaint_frame)->Unit(benchmark::kMicrosecond);

void dirty_list_random_rectangles(benchmark::State& state)
{
    std::mt19937 random(5);
    f_dirty_list list;
    // The rectangle count per iteration, 8 or 32, comes from the registered arguments.
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            list.add(static_cast<int>(random() % 700), static_cast<int>(random() % 500),
                     1 + static_cast<int>(random() % 200), 1 + static_cast<int>(random() % 200));
        // The count is passed on so the list work is not optimised away; clearing after it makes
        // every iteration start empty, and the timing includes freeing the rectangles.
        benchmark::DoNotOptimize(list.rectangles().count());
        list.clear();
    }
}
BENCHMARK(dirty_list_random_rectangles)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

} // namespace

// The benchmark library's macro supplies main and runs every registered benchmark.
BENCHMARK_MAIN();
