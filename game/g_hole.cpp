/*
 * Builds and drives the view of a hole on top of its physics. create_view loads the tile sheet and
 * tee mats, paints the whole isometric map once into one large opaque window, and sets up two 3D
 * sprites whose windows sit inside it: one for the golfer (which also holds the ball and the arrow
 * while aiming) and one for the ball in flight. Three kinds of timer keep the view current.
 * aim_tick redraws when the aim changes, one animation_tick per animated cell repaints that cell's
 * box, and step_tick advances a stroke from start_shot until finish_shot. Partial repaints go
 * through paint_area, and the ball's picture is cut where walls stand in front of it.
 */
#include "g_hole.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "f_display_platform.h"
#include "f_image_png.h"
#include "f_message.h"
#include "f_scene_3ds.h"
#include "f_surface.h"
#include "f_timer.h"
#include "f_window.h"
#include "g_3dsprite.h"
#include "g_game.h"

namespace {

// The models outlive a hole; the character's is loaded again by every hole.
f_scene_3ds* character_model = nullptr;
// Loaded on first use and kept across holes until delete_models; a failed load leaves the pointer
// null so the next hole tries again.
f_scene_3ds* ball_scene = nullptr;
f_scene_3ds* arrow_model = nullptr;

// The fixed key colour 0xFF00FF in the surface's own pixel format.
std::uint32_t key_of(f_surface* surface)
{
    return map_colour_for_format(surface->format(), 0xFF00FF);
}

// A keyed or opaque copy clipped to the target and to clip, source and destination kept aligned.
void copy_clipped(f_surface* target, const g_hole::area& clip, f_surface* source, int dx, int dy, int sx, int sy, int w,
                  int h, bool keyed)
{
    // The destination box is cut to dest, clip and the target at once. The source origin then
    // moves by the same amount, so pixels stay aligned: with dx = -10 and clip.left = 0, left
    // becomes 0 and sx grows by 10.
    int left = std::max({dx, clip.left, 0}), top = std::max({dy, clip.top, 0});
    int right = std::min({dx + w, clip.right, target->width()});
    int bottom = std::min({dy + h, clip.bottom, target->height()});
    sx += left - dx;
    sy += top - dy;
    // The width and height are also limited by what is left of the source, and an empty or
    // inverted result draws nothing.
    w = std::min(right - left, source->width() - sx);
    h = std::min(bottom - top, source->height() - sy);
    if (w <= 0 || h <= 0 || sx < 0 || sy < 0)
        return;
    if (keyed)
        target->blit_keyed(source, left, top, sx, sy, w, h);
    else
        target->blit(source, left, top, sx, sy, w, h);
}

// Returns 0 at once when the model is already loaded. On failure the half-built model is freed,
// and with a display the code goes to check_load_result.
int load_model(f_display_platform* display, f_scene_3ds*& model, const char* name)
{
    if (model != nullptr)
        return 0;
    model = new f_scene_3ds;
    int result = model->load(name);
    if (result == 0)
        return 0;
    delete model;
    model = nullptr;
    if (display != nullptr)
        check_load_result(display, result, name);
    return result;
}

} // namespace

// aim_tick is registered before any view exists; it returns early while map_window_ is null.
g_hole::g_hole(f_display_platform* display, int character, int ball_kind)
    : g_hole_physics(ball_kind), display_(display), character_(character)
{
    add_timer(aim_tick, this);
}

g_hole::~g_hole()
{
    // Each animated cell owns a timer whose data is the cell itself, so the timer goes before the
    // cell is deleted.
    while (g_animated_cell* cell = animated_.first_element()) {
        remove_timer(animation_tick, cell);
        animated_.remove(cell);
        delete cell;
    }
    remove_timer(step_tick, this);
    remove_timer(aim_tick, this);
    // The character's window shows the sprite's picture: let go of it before the sprite goes.
    if (character_record_.window != nullptr)
        character_record_.window->release_surface();
    // A sprite's list only unlinks its scenes, which stay loaded.
    delete ball_record_.sprite;
    // character_record_.sprite can only be deleted after its window has released the sprite's
    // surface above.
    delete character_record_.sprite;
    delete bases_;
    delete tile_sheet_;
    delete map_window_;
    // The character model is freed only when a view was built, so the next hole loads the model
    // for its own character; the ball and arrow models stay.
    if (map_window_ != nullptr) {
        delete character_model;
        character_model = nullptr;
    }
}

void g_hole::delete_models()
{
    delete arrow_model;
    arrow_model = nullptr;
    delete ball_scene;
    ball_scene = nullptr;
    delete character_model;
    character_model = nullptr;
}

f_scene_3ds* g_hole::ball_model()
{
    return ball_scene;
}

// Spreads each quarter of the aim unevenly, then adds 10 degrees and wraps once. Aim 45 gives 45 +
// 10 - 20 + 360 = 395, then 405, then 45. Aim 0 gives 340, then 350. Aim 90 gives 450, then 460,
// then 100. Values outside 0..359 only get the 10-degree shift.
double g_hole::model_angle(int a)
{
    const double k = 0.2222222222222222;
    double r;
    if (a >= 0 && a <= 89)
        r = a + k * a - 20 + 360;
    else if (a >= 90 && a <= 179)
        r = a - k * (a - 90) + 360;
    else if (a >= 180 && a <= 269)
        r = a - 20 + k * (a - 180) + 360;
    else if (a >= 270 && a <= 359)
        r = a - k * (a - 270) + 360;
    else
        r = a;
    r += 10;
    if (r >= 360)
        r -= 360;
    return r;
}

int g_hole::tee_mat_column(int aim)
{
    // Aim 0 gives 540 % 360 / 90 = 2, aim 90 gives 1, aim 180 gives 0, and aim 270 gives 3. The
    // result is the index of a 72-pixel column in bases.png.
    return ((540 - aim) % 360) / 90;
}

int g_hole::load_sheets()
{
    // The tile sheet is loaded once per hole. Its alpha map carries the per-pixel codes that the
    // physics and the wall hiding read, so a sheet without one gives 107.
    if (tile_sheet_ == nullptr) {
        auto* sheet = new f_image_png(display_);
        int result = sheet->load(tile_sheet_name_);
        if (result == 0 && sheet->alpha_map() == nullptr)
            result = 107;
        if (result == 0)
            result = set_tile_codes(sheet->alpha_map(), sheet->width(), sheet->height());
        if (result != 0) {
            delete sheet;
            return result;
        }
        tile_sheet_ = sheet;
        // The cup cell is looked up in the sheet's codes only after they have been accepted.
        find_cup_cell(tile_sheet_->alpha_map(), tile_sheet_->width(), tile_sheet_->height(), &cup_column_,
                      &cup_row_);
    }
    if (bases_ == nullptr) {
        auto* mats = new f_image_png(display_);
        int result = mats->load("bases.png");
        // Four 72 x 36 tee mats side by side need at least 288 x 36 pixels.
        if (result == 0 && (mats->width() < 288 || mats->height() < 36))
            result = 107;
        if (result != 0) {
            delete mats;
            return result;
        }
        bases_ = mats;
    }
    return 0;
}

int g_hole::create_view()
{
    int width = geometry().map_width(), height = geometry().map_height();
    // The window covers the whole map surface, 212 N x 106 N pixels for an N x N grid.
    map_window_ = new f_window(f_window::root(), 0, 0, width, height, mode_opaque, 256);
    map_window_->create_surface();

    int result = load_sheets();
    F_ASSERT(result != result_wrong_state && result != result_unsupported && result != result_not_readable);
    if (result != 0) {
        // No half-built view stays behind: without a map window the ticks and update_sprites do
        // nothing.
        delete map_window_;
        map_window_ = nullptr;
        return result;
    }

    // Animated cells in depth order: nearer cells (larger column + row) later.
    for (int j = 0; j < size_; ++j) {
        for (int i = 0; i < size_; ++i) {
            // Only cells of kind 2 animate; block_of reads their tile from the frame bits instead
            // of the column.
            if (cell_kind(cell(i, j)) != 2)
                continue;
            auto* node = new g_animated_cell(this, i, j);
            f_object_listable* e = animated_.first();
            // This is an insertion sort on column + row. The walk stops at the first node whose
            // sum is not smaller, so a new node goes before nodes with an equal sum.
            while (e != animated_.end() && f_list<g_animated_cell>::as_element(e)->column +
                                                   f_list<g_animated_cell>::as_element(e)->row < i + j)
                e = animated_.next_of(e);
            if (e == animated_.end())
                animated_.push_back(node);
            else
                animated_.insert_before(e, node);
        }
    }
    // Timers start only once the list is complete.
    for (f_object_listable* e = animated_.first(); e != animated_.end(); e = animated_.next_of(e))
        add_timer(animation_tick, f_list<g_animated_cell>::as_element(e));

    // The ball is placed before painting because paint_map puts the tee mat in the ball's cell.
    place_ball(start_x_, start_y_, start_z_);
    paint_map(map_window_->surface());

    // The load codes are not checked here: with a display, a failure has already ended the game in
    // check_load_result.
    load_model(display_, character_model, character_ != 0 ? "girl.3ds" : "boy.3ds");
    load_model(display_, ball_scene, "ball.3ds");
    load_model(display_, arrow_model, "arrow.3ds");

    character_record_.x = start_x_;
    character_record_.y = start_y_;
    character_record_.z = start_z_;
    character_record_.rerender = character_record_.moved = true;
    ball_.rerender = ball_.moved = true;

    character_record_.sprite = new g_3dsprite(display_);
    character_record_.sprite->add_object(character_model);
    character_record_.window = new f_window(map_window_, 0, 0, 212, 159, mode_keyed, 256);
    // The window shows the sprite's own picture surface, with no copy, which is why the destructor
    // releases it first.
    character_record_.window->set_surface(character_record_.sprite->image_surface());

    ball_record_.sprite = new g_3dsprite(display_);
    ball_record_.sprite->add_object(ball_scene);
    ball_record_.window = new f_window(map_window_, 0, 0, 212, 159, mode_keyed, 0);
    // The ball window gets a keyed surface of its own, cleared to the key. Only the ball box is
    // marked for update, because draw_record copies only that box into the surface.
    ball_record_.window->create_surface();
    f_surface* ball_surface = ball_record_.window->surface();
    ball_surface->set_colour_key(key_of(ball_surface));
    ball_surface->clear();
    ball_record_.window->set_update_rect(ball_left, ball_top, ball_right - ball_left, ball_bottom - ball_top);

    // The arrow is in the character sprite only while prepare runs, so that the arrow is prepared
    // too; update_sprites adds it back while aiming.
    character_record_.sprite->add_object(arrow_model);
    int prepared = character_record_.sprite->prepare();
    F_ASSERT(prepared == 0);
    prepared = ball_record_.sprite->prepare();
    F_ASSERT(prepared == 0);
    character_record_.sprite->remove_object(arrow_model);

    // The models outlive a hole: a holed ball's last sinking tick left the ball model lowered.
    // The character stands beside the ball, facing it, and turns with the aim around the ball.
    ball_scene->set_translation(f_vec3(0, 0, 0));
    // The character stands 80 units along -y from the ball in model space, so turning the model
    // swings the golfer around the ball.
    arrow_model->set_translation(f_vec3(0, 0, 0));
    character_model->set_translation(f_vec3(0, -80, 0));
    turn_models();
    // Recording the aim as drawn stops the first aim_tick from rendering again.
    last_drawn_aim_ = aim_;
    update_sprites();

    character_record_.window->set_fade_colour(0);
    // Both windows fade from 256 to 0 over 200, the reverse of fade_out.
    character_record_.window->start_fade(256, 0, 0, 200);
    map_window_->set_fade_colour(0);
    map_window_->start_fade(256, 0, 0, 200);
    map_window_->set_visible(true);
    return 0;
}

void g_hole::turn_models()
{
    double r = model_angle(aim_);
    // The character and arrow face the opposite way round from the ball's turn. Aim 0 gives r =
    // 350 and b = (270 - 350 + 360) % 360 = 280.
    double b = std::fmod(270 - r + 360, 360);
    ball_scene->set_rotation(f_vec3(0, 0, static_cast<float>(r)));
    arrow_model->set_rotation(f_vec3(0, 0, static_cast<float>(b)));
    character_model->set_rotation(f_vec3(0, 0, static_cast<float>(b)));
}

void g_hole::paint_map(f_surface* target)
{
    // The mat's cell, lift and column are stored, so later partial repaints draw the mat exactly
    // where this painting did, even after the ball moves.
    mat_cell_column_ = g_hole_geometry::world_cell(ball_.x);
    mat_cell_row_ = g_hole_geometry::world_cell(ball_.y);
    // On a raised tee the mat lies on the raised floor, under the ball.
    mat_lift_ = g_hole_geometry::height_offset(ball_.z);
    mat_column_ = tee_mat_column(aim_);
    paint_area(target, {0, 0, target->width(), target->height()});
}

void g_hole::paint_area(f_surface* target, const area& clip)
{
    int width = geometry().map_width(), height = geometry().map_height();
    f_surface* sheet = tile_sheet_->surface();
    // Border strips are drawn first and cells overwrite them. The top and bottom strips use sheet
    // rows 159 and 106; the left and right edges use 106 x 106 pieces.
    for (int X = 0; X < width; X += 212) {
        copy_clipped(target, clip, sheet, X, 0, 0, 159, 212, 53, true);
        copy_clipped(target, clip, sheet, X, height - 53, 0, 106, 212, 53, true);
    }
    for (int Y = -106; Y + 106 < height; Y += 106) {
        copy_clipped(target, clip, sheet, 0, Y, 106, 106, 106, 106, true);
        copy_clipped(target, clip, sheet, width - 106, Y, 0, 106, 106, 106, true);
    }
    for (int Y = 0; Y < height; Y += 53) {
        // A cell's block reaches 106 rows above and below its reference point.
        if (Y + 106 <= clip.top || Y - 106 >= clip.bottom)
            continue;
        // Cell reference points lie every 53 rows, and alternate rows are shifted by half a block.
        // For N = 8, row Y = 0 gives (0 + 7) % 2 = 1 and starts at 106, which matches cell (0, 0)
        // at x = 742.
        int X0 = ((Y / 53 + size_ - 1) % 2 != 0) ? 106 : 0;
        for (int X = X0; X < width; X += 212) {
            if (X + 212 <= clip.left || X >= clip.right)
                continue;
            draw_cell(target, clip, X, Y);
            int i, j;
            cell_of(X, Y, &i, &j);
            // The mat is drawn right after its cell so that nearer cells painted later can cover
            // it.
            if (i == mat_cell_column_ && j == mat_cell_row_)
                copy_clipped(target, clip, bases_->surface(), X + 70, Y + 35 - mat_lift_, 72 * mat_column_, 0, 72, 36, true);
        }
    }
}

void g_hole::block_of(int X, int Y, int* u, int* v) const
{
    int i, j;
    cell_of(X, Y, &i, &j);
    *u = 0;
    *v = 0;
    // Points outside the grid fall back to block (0, 0) of the sheet.
    if (i < 0 || i >= size_ || j < 0 || j >= size_)
        return;
    std::uint32_t w = cell(i, j);
    int kind = cell_kind(w);
    *u = block_size * (kind == 2 ? cell_frame(w) : cell_column(w));
    *v = block_size * kind;
}

void g_hole::draw_cell(f_surface* target, const area& clip, int X, int Y)
{
    int u, v;
    block_of(X, Y, &u, &v);
    copy_clipped(target, clip, tile_sheet_->surface(), X, Y - 106, u, v, 212, 212, true);
}

bool g_hole::animation_tick(void* data, int ticks)
{
    auto* node = static_cast<g_animated_cell*>(data);
    g_hole* hole = node->hole;
    // There are 16 frames of 5 ticks each, so tick 37 gives frame 7. An unchanged frame costs
    // nothing.
    int frame = (ticks / 5) % 16;
    std::uint32_t w = hole->cell(node->column, node->row);
    if (frame == cell_frame(w))
        return true;
    // The frame is kept in bits 10 to 13 of the cell word.
    hole->set_cell(node->column, node->row, (w & ~(15u << 10)) | (static_cast<std::uint32_t>(frame) << 10));
    g_map_point reference = hole->geometry().cell_reference(node->column, node->row);
    int X = reference.x, Y = reference.y;
    // The new frame changes only the cell's tile box. Everything in the box is painted again in
    // depth order, so the cells behind keep the tee mat and the cells in front keep the walls
    // that rise into the box.
    hole->paint_area(hole->map_window_->surface(), {X, Y - 106, X + 212, Y + 106});
    hole->map_window_->invalidate(X, Y - 106, 212, 212);
    return true;
}

bool g_hole::aim_tick(void* data, int)
{
    auto* hole = static_cast<g_hole*>(data);
    // This does nothing until a view exists and while the aim is the one last drawn.
    if (hole->map_window_ == nullptr || hole->aim_ == hole->last_drawn_aim_)
        return true;
    hole->last_drawn_aim_ = hole->aim_;
    hole->turn_models();
    hole->character_record_.rerender = true;
    hole->ball_.rerender = true;
    hole->update_sprites();
    return true;
}

bool g_hole::step_tick(void* data, int)
{
    auto* hole = static_cast<g_hole*>(data);
    // Returns false only after finish_shot has run, which happens once per stroke.
    if (hole->step())
        return true;
    hole->finish_shot();
    return false;
}

void g_hole::start_shot()
{
    begin_stroke();
    // Leaving aiming makes update_sprites move the ball into its own sprite and drop the arrow.
    aiming_ = false;
    update_sprites();
    add_timer(step_tick, this);
}

void g_hole::finish_shot()
{
    if (holed()) {
        // A holed ball is hidden. Otherwise the golfer walks to the ball and aiming resumes, and
        // the whole character picture is invalidated because its content changes even if the
        // window does not move.
        ball_record_.window->set_visible(false);
    } else {
        character_record_.x = ball_.x;
        character_record_.y = ball_.y;
        character_record_.z = ball_.z;
        character_record_.moved = true;
        aiming_ = true;
        update_sprites();
        character_record_.window->invalidate(0, 0, 212, 159);
    }
    // The event is posted after the view is updated, so its handler sees the final picture.
    post_hole_event(holed() ? hole_event_holed : hole_event_rest);
}

void g_hole::post_hole_event(int event)
{
    if (display_ != nullptr)
        display_->post_app(event);
}

void g_hole::set_ball_sinking(int offset, bool clip)
{
    // The ball model is lowered in place. create_view resets the translation because the model
    // outlives the hole.
    if (ball_scene != nullptr)
        ball_scene->set_translation(f_vec3(0, 0, static_cast<float>(offset)));
    if (ball_record_.sprite != nullptr) {
        if (clip)
            ball_record_.sprite->flags |= g_3dsprite::clip_flag;
        else
            ball_record_.sprite->flags &= static_cast<std::uint8_t>(~g_3dsprite::clip_flag);
    }
}

void g_hole::update_sprites()
{
    if (map_window_ == nullptr)
        return;
    // While aiming, one sprite draws the golfer, the ball and the arrow, and the ball window is
    // hidden. In flight the ball has its own window and sprite. combined_ makes each switch happen
    // only once.
    if (aiming_) {
        if (!combined_) {
            ball_record_.sprite->remove_object(ball_scene);
            character_record_.sprite->add_object(ball_scene);
            character_record_.sprite->add_object(arrow_model);
            character_record_.rerender = true;
            ball_.rerender = true;
            character_record_.window->set_visible(true);
            ball_record_.window->set_visible(false);
            combined_ = true;
        }
        draw_record(character_record_, false);
        return;
    }
    if (combined_) {
        character_record_.sprite->remove_object(arrow_model);
        character_record_.sprite->remove_object(ball_scene);
        ball_record_.sprite->add_object(ball_scene);
        character_record_.rerender = true;
        ball_.rerender = true;
        character_record_.window->set_visible(true);
        ball_record_.window->set_visible(true);
        combined_ = false;
    }
    draw_record(character_record_, false);
    draw_record(ball_record_, true);
}

void g_hole::take_ball_picture()
{
    // Pixels beyond the picture's size stay 0, because picture_mask only fills the overlap.
    std::vector<std::uint8_t> ball(sprite_size * sprite_size, 0);
    picture_mask(ball_record_.sprite->image_surface(), ball.data());
    set_ball_picture(ball.data());
}

void g_hole::picture_mask(f_surface* picture, std::uint8_t* ball)
{
    int pitch;
    const std::uint8_t* pixels = picture->lock(&pitch);
    int bytes = bytes_per_pixel(picture->format());
    // Two-byte formats compare 16 bits; all other formats compare the low 24 bits, which ignores
    // any fourth byte.
    std::uint32_t mask = bytes == 2 ? 0xFFFFu : 0xFFFFFFu;
    std::uint32_t key = picture->colour_key() & mask;
    int rows = std::min(picture->height(), sprite_size), columns = std::min(picture->width(), sprite_size);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = pixels + static_cast<long long>(y) * pitch;
        for (int x = 0; x < columns; ++x)
            ball[static_cast<std::size_t>(y * sprite_size + x)] = (surface_read_pixel(row + x * bytes, bytes) & mask) != key;
    }
    picture->unlock();
}

void g_hole::draw_record(g_sprite_record& record, bool is_ball)
{
    bool& rerender = is_ball ? ball_.rerender : record.rerender;
    bool& moved = is_ball ? ball_.moved : record.moved;
    // The ball takes its position and flags from the physics state ball_, not from its record.
    int x = is_ball ? ball_.x : record.x, y = is_ball ? ball_.y : record.y, z = is_ball ? ball_.z : record.z;
    bool rendered = false;
    if (rerender) {
        record.sprite->render();
        rerender = false;
        if (is_ball)
            take_ball_picture();
        rendered = true;
    }
    g_map_point place = geometry().sprite_origin(x, y, z);
    // Nothing changes on screen unless the picture was rendered again or the position changed.
    if (!moved && !rendered)
        return;
    if (is_ball) {
        f_surface* target = record.window->surface();
        // The ball box is restored from the clean render each time, because hide_behind_walls
        // erases pixels in the window surface.
        target->blit(record.sprite->image_surface(), ball_left, ball_top, ball_left, ball_top, ball_right - ball_left,
                     ball_bottom - ball_top);
        int c0i = g_hole_geometry::world_cell(x + ball_.footprint[0]);
        int c0j = g_hole_geometry::world_cell(y + ball_.footprint[1]);
        int g = -g_hole_geometry::sprite_offset - g_hole_geometry::height_offset(z);
        // Walls of the ball's own cell hide it only for angles 180 to 359. The three cells in
        // front, (+1, 0), (0, 1) and (+1, +1), hide it at any angle.
        hide_behind_walls(g, geometry().cell_reference(c0i, c0j), 180, 359);
        const int front[3][2] = {{1, 0}, {0, 1}, {1, 1}};
        for (auto& d : front)
            hide_behind_walls(g, geometry().cell_reference(c0i + d[0], c0j + d[1]), 0, 359);
    }
    // A move repositions the window, and the move repaints it. Otherwise the new picture in place
    // needs an explicit invalidate.
    if (moved) {
        record.window->set_geometry(place.x, place.y, record.window->width(), record.window->height());
        moved = false;
    } else {
        record.window->invalidate(0, 0, record.window->width(), record.window->height());
    }
}

void g_hole::hide_behind_walls(int g, g_map_point reference, int lo, int hi)
{
    overlap o;
    if (!ball_overlap(reference, g, &o))
        return;
    // The picture shows the cell's frame, which may differ from the block the simulation reads.
    int u, v;
    block_of(reference.x, reference.y, &u, &v);
    f_surface* surface = ball_record_.window->surface();
    int pitch;
    std::uint8_t* pixels = surface->lock(&pitch);
    int bytes = bytes_per_pixel(surface->format());
    std::uint32_t key = surface->colour_key();
    // Only ball pixels need hiding: the rest of the picture is transparent already.
    scan_ball_pixels(o, u, v, [&](int px, int py, const std::uint8_t* codes, int count) {
        std::uint8_t* out = pixels + static_cast<long long>(py - o.picture.y) * pitch + (px - o.picture.x) * bytes;
        for (int k = 0; k < count; ++k) {
            int c = codes[k];
            // Codes 32, 65 and 73 count as 255, which gives angle 270 and lies in both ranges
            // used. Other codes below 76 never hide. Code 200 gives 2 * 190 = 380, wrapped to 20.
            if (c == 32 || c == 65 || c == 73)
                c = 255;
            else if (c < 76)
                continue;
            int angle = 2 * (390 - c);
            if (angle >= 360)
                angle -= 360;
            // Hidden pixels are set to the key, so they become transparent.
            if (lo <= angle && angle <= hi)
                surface_write_pixel(out + k * bytes, bytes, key);
        }
    });
    surface->unlock();
}

void g_hole::fade_out()
{
    if (map_window_ == nullptr)
        return;
    map_window_->start_fade(0, 256, 0, 200);
    character_record_.window->start_fade(0, 256, 0, 200);
}

void g_hole::ball_screen_position(int* x, int* y) const
{
    // This is the point that view_point keeps in sight, taken at height 0.
    g_map_point p = geometry().view_point(ball_.x, ball_.y);
    *x = p.x;
    *y = p.y;
}

g_hole::area g_hole::must_see() const
{
    // Within a 212 x 159 sprite picture: the golfer stands up to this far either side of the
    // ball and rises to near the picture's top; the ball and the tee mat end above its bottom.
    constexpr int golfer_left = 36, golfer_top = 16, golfer_right = 176, mat_bottom = 130;
    // The box is measured from the sprite's top-left corner, using the record that is shown in
    // each mode.
    if (aiming_) {
        g_map_point o = geometry().sprite_origin(character_record_.x, character_record_.y, character_record_.z);
        return {o.x + golfer_left, o.y + golfer_top, o.x + golfer_right, o.y + mat_bottom};
    }
    g_map_point o = geometry().sprite_origin(ball_.x, ball_.y, ball_.z);
    return {o.x + ball_left, o.y + ball_top, o.x + ball_right, o.y + ball_bottom};
}

void g_hole::cup_screen_position(int* x, int* y) const
{
    // The cup's centre comes from its cell index and is taken at height 0.
    g_map_point p = geometry().view_point(g_hole_geometry::cell_world(cup_column_), g_hole_geometry::cell_world(cup_row_));
    *x = p.x;
    *y = p.y;
}
