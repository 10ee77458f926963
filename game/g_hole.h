#pragma once

#include <cstdint>

#include "f_list.h"
#include "g_animated_cell.h"
#include "g_hole_physics.h"

class f_display_platform;
class f_image;
class f_scene_3ds;
class f_surface;
class f_window;
class g_3dsprite;

// One picture of the hole drawn from 3D models: its window, its sprite and where it stands.
struct g_sprite_record {
    f_window* window = nullptr;
    g_3dsprite* sprite = nullptr;
    bool rerender = true;
    bool moved = true;
    int x = 0, y = 0, z = 0;
};

// A hole in play: the map, the ball simulation and the view, which paints the grid of cells
// from the tile sheet into one large window and shows the character, the ball and the arrow
// as 3D sprites over it.
class g_hole : public g_hole_physics {
public:
    // A rectangle of the map surface, right and bottom excluded.
    struct area {
        int left, top, right, bottom;
    };

    g_hole(f_display_platform* display, int character, int ball_kind);
    ~g_hole() override;

    // Builds the view after a successful read_map: 0, or the code of load_sheets. A view that
    // fails is not kept: the hole stays without a view, and its ticks do nothing.
    int create_view();
    // Loads the tile sheet and the tee mats: 0, or the image's code (107 when the sheet has
    // no surface codes or is too small for the map's cells). An image that fails is not kept.
    int load_sheets();
    // Paints borders, cells and the tee mat into a surface of 212 N x 106 N pixels; the tee mat
    // lies in the ball's cell, turned by the aim.
    void paint_map(f_surface* target);
    void fade_out();
    void ball_screen_position(int* x, int* y) const;
    void cup_screen_position(int* x, int* y) const;
    // The part of the map surface a player must see: while aiming the golfer, the ball and the
    // tee mat where the ball rests, height included; while the ball rolls the ball itself.
    area must_see() const;
    void start_shot();
    void finish_shot();
    void update_sprites() override;
    int cup_column() const { return cup_column_; }
    int cup_row() const { return cup_row_; }
    f_window* map_window() const { return map_window_; }
    f_window* ball_window() const { return ball_record_.window; }
    f_window* character_window() const { return character_record_.window; }
    f_image* tile_sheet() const { return tile_sheet_; }

    // The turn of the models for an aim, in degrees.
    static double model_angle(int aim);
    // The column of "bases.png" that shows the tee mat for an aim.
    static int tee_mat_column(int aim);
    // The models that outlive a hole (ball, arrow) and the character's, if still loaded.
    static void delete_models();
    static f_scene_3ds* ball_model();
    // Marks the pixels of a 212 x 212 picture that differ from its colour key.
    static void picture_mask(f_surface* picture, std::uint8_t* mask);

protected:
    void post_hole_event(int event) override;
    void set_ball_sinking(int offset, bool clip) override;

private:
    // Paints the part of the map that lies in clip, in the order of a whole painting, so that
    // the part matches what a whole painting would show there.
    void paint_area(f_surface* target, const area& clip);
    void draw_cell(f_surface* target, const area& clip, int X, int Y);
    void block_of(int X, int Y, int* u, int* v) const;
    void draw_record(g_sprite_record& record, bool ball);
    void take_ball_picture();
    void hide_behind_walls(int g, g_map_point reference, int lo, int hi);
    void turn_models();
    static bool aim_tick(void* hole, int ticks);
    static bool animation_tick(void* cell, int ticks);
    static bool step_tick(void* hole, int ticks);

    f_display_platform* display_;
    int character_;
    f_window* map_window_ = nullptr;
    f_image* tile_sheet_ = nullptr;
    f_image* bases_ = nullptr;
    f_list<g_animated_cell> animated_;
    g_sprite_record character_record_;
    g_sprite_record ball_record_;
    bool aiming_ = true;
    bool combined_ = false;
    int last_drawn_aim_ = -1;
    // Where paint_map put the tee mat: its cell and its column of the tee mats.
    int mat_cell_column_ = -1;
    int mat_cell_row_ = -1;
    int mat_column_ = 0;
    int mat_lift_ = 0;
    int cup_column_ = 0;
    int cup_row_ = 0;
};
