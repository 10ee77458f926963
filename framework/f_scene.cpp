/*
 * Holds a loaded scene's contents and derives its bounds and texture names. Loaders fill the
 * protected vectors, then call compute_bounds and assign_texture_names. One counter in this file,
 * shared by every scene, hands out the texture names.
 */
#include "f_scene.h"

namespace {

// Shared by all scenes. It only increases, and reset does not give names back.
int next_texture_name = 0;

} // namespace

f_scene::f_scene()
{
    // The qualified call makes it explicit that f_scene's own version runs here.
    f_scene::reset();
}

f_scene::~f_scene() = default;

void f_scene::reset()
{
    cameras_.clear();
    lights_.clear();
    meshes_.clear();
    materials_.clear();
    bounds_min_ = {};
    bounds_max_ = {};
    translation_ = {};
    rotation_ = {};
    texture_base_ = 0;
    normal_mode_ = 2;
}

f_material* f_scene::find_material(const std::string& name)
{
    for (auto& m : materials_) {
        if (m->name() == name)
            return m.get();
    }
    return nullptr;
}

f_mesh* f_scene::find_mesh(const std::string& name)
{
    for (auto& m : meshes_) {
        if (m->name() == name)
            return m.get();
    }
    return nullptr;
}

int f_scene::texture_name_counter()
{
    return next_texture_name;
}

void f_scene::compute_bounds()
{
    // The bounds start at ±1e6 so the first position replaces them. A scene with no vertices keeps
    // its minimum of 1e6 above its maximum of -1e6.
    bounds_min_ = {1e6f, 1e6f, 1e6f};
    bounds_max_ = {-1e6f, -1e6f, -1e6f};
    for (auto& mesh : meshes_) {
        const std::vector<float>& p = mesh->positions;
        // Positions are stored four floats per vertex, and only the first three are used here. A
        // trailing partial group is skipped.
        for (std::size_t i = 0; i + 4 <= p.size(); i += 4) {
            if (p[i] < bounds_min_.x)
                bounds_min_.x = p[i];
            if (p[i + 1] < bounds_min_.y)
                bounds_min_.y = p[i + 1];
            if (p[i + 2] < bounds_min_.z)
                bounds_min_.z = p[i + 2];
            if (p[i] > bounds_max_.x)
                bounds_max_.x = p[i];
            if (p[i + 1] > bounds_max_.y)
                bounds_max_.y = p[i + 1];
            if (p[i + 2] > bounds_max_.z)
                bounds_max_.z = p[i + 2];
        }
    }
}

void f_scene::assign_texture_names()
{
    // With 3 materials and the counter at 5, the scene gets base 5, uses names 5 to 7 and leaves
    // the counter at 8.
    texture_base_ = next_texture_name;
    next_texture_name += material_count();
}
