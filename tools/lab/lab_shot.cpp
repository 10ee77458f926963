/*
 * Loads one hole and its ball picture, plays a single stroke tick by tick and prints a trace and
 * the end state. lab_load_hole reads the map, loads the tile sheet the map names and hands the
 * sheet's alpha map to the hole as its tile codes. lab_render_ball draws the ball model turned to
 * the aim and keeps the sprite's pixel mask in a lab_ball, whose destructor frees the sprite and
 * the model. lab_shot calls these in order, then sets the picture, place, aim and power, calls
 * begin_stroke, and steps until the ball stops or max_ticks runs out. lab_hole records each posted
 * event, so each tick can report its own events.
 */
#include <cstdio>
#include <vector>

#include "f_image_png.h"
#include "f_scene_3ds.h"
#include "f_surface.h"
#include "g_3dsprite.h"
#include "g_hole.h"
#include "lab.h"

namespace {

// Codes not listed here print as "other", so the report never prints a raw number.
const char* event_name(int event)
{
    switch (event) {
    case hole_event_wall: return "wall";
    case hole_event_water: return "water";
    case hole_event_sand: return "sand";
    case hole_event_tunnel_in: return "tunnel_in";
    case hole_event_tunnel_out: return "tunnel_out";
    case hole_event_cup: return "cup";
    case hole_event_pushed: return "pushed";
    default: return "other";
    }
}

// The simulation of one hole with the events it posts kept for the report.
class lab_hole : public g_hole_physics {
public:
    explicit lab_hole(int kind) : g_hole_physics(kind) {}
    std::vector<int> events;

protected:
    // The list is never cleared, so it holds the events of the whole stroke in the order they were
    // posted.
    void post_hole_event(int event) override { events.push_back(event); }
};

} // namespace

int lab_load_hole(g_hole_physics& hole, const std::string& map, f_image_png& sheet)
{
    int result = hole.read_map(map.c_str());
    if (result != 0) {
        std::printf("error: map %s: result %d %s\n", map.c_str(), result, hole.error_reason());
        return result;
    }
    result = sheet.load(hole.tile_sheet_name());
    // A sheet that loads without an alpha map has no surface codes, so it is still reported as a
    // failure with result 107.
    if (result == 0 && sheet.alpha_map() == nullptr)
        result = 107;
    if (result == 0)
        result = hole.set_tile_codes(sheet.alpha_map(), sheet.width(), sheet.height());
    if (result != 0)
        std::printf("error: tile sheet %s: result %d\n", hole.tile_sheet_name(), result);
    return result;
}

lab_ball::~lab_ball()
{
    // The model is detached from the sprite before the sprite goes; the model is freed even when
    // no sprite was made.
    if (sprite != nullptr) {
        sprite->remove_object(model);
        delete sprite;
    }
    delete model;
}

int lab_render_ball(int aim, lab_ball& ball)
{
    // The model is stored in the ball before loading, so the destructor frees it even when the
    // load fails.
    ball.model = new f_scene_3ds;
    int result = ball.model->load("ball.3ds");
    if (result != 0) {
        std::printf("error: ball.3ds: result %d\n", result);
        return result;
    }
    ball.model->set_rotation(f_vec3(0, 0, static_cast<float>(g_hole::model_angle(aim))));
    ball.sprite = new g_3dsprite(nullptr);
    ball.sprite->add_object(ball.model);
    result = ball.sprite->prepare();
    if (result != 0) {
        std::printf("error: ball textures: result %d\n", result);
        return result;
    }
    ball.sprite->render();
    // The mask is sprite_size by sprite_size and starts all zero before picture_mask marks the
    // ball's pixels.
    ball.mask.assign(sprite_size * sprite_size, 0);
    g_hole::picture_mask(ball.sprite->image_surface(), ball.mask.data());
    return 0;
}

// Simulates one stroke and prints every tick (with --trace) and the end state.
int lab_shot(const lab_shot_options& options)
{
    lab_hole hole(options.ball);
    f_image_png sheet(nullptr, format_bgra32);
    if (lab_load_hole(hole, options.map, sheet) != 0)
        return 1;
    lab_ball ball;
    if (lab_render_ball(options.aim, ball) != 0)
        return 1;
    hole.set_ball_picture(ball.mask.data());
    if (options.has_from)
        hole.place_ball(options.from[0], options.from[1], options.from[2]);
    else
        hole.place_ball(hole.start_x(), hole.start_y(), hole.start_z());
    hole.set_aim(options.aim);
    hole.set_power(options.power);
    hole.begin_stroke();

    std::printf("map: %s\nball: %d\naim: %d\npower: %d\nstart: %d,%d,%d\n", options.map.c_str(), options.ball,
                options.aim, options.power, hole.ball().x, hole.ball().y, hole.ball().z);
    if (options.trace)
        std::printf("# tick x y z speed heading events\n");
    int ticks = 0;
    bool rolling = true;
    // The loop stops when step reports the ball has stopped or after max_ticks steps; ticks counts
    // the steps taken.
    while (rolling && ticks < options.max_ticks) {
        // The event count before this step lets the trace line show only this tick's events.
        std::size_t seen = hole.events.size();
        rolling = hole.step();
        ++ticks;
        if (options.trace) {
            std::printf("%d %d %d %d %.3f %.3f", ticks, hole.ball().x, hole.ball().y, hole.ball().z, hole.speed(),
                        hole.heading());
            for (std::size_t k = seen; k < hole.events.size(); ++k)
                std::printf(" %s", event_name(hole.events[k]));
            std::printf("\n");
        }
    }
    std::printf("ticks: %d\n", ticks);
    // The ball stopped off the course: this prints where it stopped, and end below shows where it
    // was put back.
    if (hole.put_back()) {
        g_ball_place off = hole.off_course_rest();
        std::printf("off_course: %d,%d,%d, put back at the start\n", off.x, off.y, off.z);
    }
    std::printf("end: %d,%d,%d\n", hole.ball().x, hole.ball().y, hole.ball().z);
    // If rolling is still true, the tick limit ended the loop before the ball stopped.
    std::printf("result: %s\n", rolling ? "unfinished" : hole.holed() ? "holed" : "rest");
    std::printf("events:");
    for (int e : hole.events)
        std::printf(" %s", event_name(e));
    std::printf("\n");
    return 0;
}
