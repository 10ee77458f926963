#pragma once

#include "f_scene_object.h"

// One texture map of a material; amount 0 means the map is not used.
struct f_material_map {
    float amount = 0.0f;
    char file_name[256] = {};
    float u_scale = 1.0f;
    float v_scale = 1.0f;
    float u_offset = 0.0f;
    float v_offset = 0.0f;
    float rotation = 0.0f;
};

// The six maps in their fixed order.
enum f_material_map_kind : int {
    map_texture = 0,
    map_texture2 = 1,
    map_opacity = 2,
    map_reflection = 3,
    map_bump = 4,
    map_specular = 5,
    map_kind_count = 6,
};

struct f_colour3 {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Surface properties of a scene; only the first texture map reaches the picture.
class f_material : public f_scene_object {
public:
    ~f_material() override;

    int index() const { return index_; }
    void set_index(int index) { index_ = index; }

    f_material_map& map(int kind) { return maps_[kind]; }
    const f_material_map& map(int kind) const { return maps_[kind]; }

    const f_colour3& ambient() const { return ambient_; }
    const f_colour3& diffuse() const { return diffuse_; }
    const f_colour3& specular() const { return specular_; }
    void set_ambient(const f_colour3& c) { ambient_ = c; }
    void set_diffuse(const f_colour3& c) { diffuse_ = c; }
    void set_specular(const f_colour3& c) { specular_ = c; }

    float shininess() const { return shininess_; }
    float transparency() const { return transparency_; }
    // Both clamped into 0 ... 1.
    void set_shininess(float value);
    void set_transparency(float value);

    int shading() const { return shading_; }
    void set_shading(int shading) { shading_ = shading; }

private:
    int index_ = 0;
    f_material_map maps_[map_kind_count];
    f_colour3 ambient_;
    f_colour3 diffuse_;
    f_colour3 specular_;
    float shininess_ = 0.0f;
    float transparency_ = 0.0f;
    int shading_ = 2;
};
