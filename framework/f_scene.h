#pragma once

#include <memory>
#include <string>
#include <vector>

#include "f_camera.h"
#include "f_light.h"
#include "f_material.h"
#include "f_mesh.h"
#include "f_object_listable.h"
#include "f_vec3.h"

// A loaded 3D model: materials, meshes, cameras and lights, with its bounds, its placement
// and the OpenGL texture names of its materials (texture base + material index).
class f_scene : public f_object_listable {
public:
    f_scene();
    ~f_scene() override;

    // 0, or a result code.
    virtual int load(const char* file_name) = 0;
    // Empties the scene; bounds, placement and texture base become 0.
    virtual void reset();

    const f_vec3& bounds_min() const { return bounds_min_; }
    const f_vec3& bounds_max() const { return bounds_max_; }
    const f_vec3& translation() const { return translation_; }
    void set_translation(const f_vec3& t) { translation_ = t; }
    // Angles in degrees about x, y and z.
    const f_vec3& rotation() const { return rotation_; }
    void set_rotation(const f_vec3& r) { rotation_ = r; }
    int texture_base() const { return texture_base_; }
    int normal_mode() const { return normal_mode_; }

    int mesh_count() const { return static_cast<int>(meshes_.size()); }
    f_mesh& mesh(int i) { return *meshes_[static_cast<std::size_t>(i)]; }
    const f_mesh& mesh(int i) const { return *meshes_[static_cast<std::size_t>(i)]; }
    int material_count() const { return static_cast<int>(materials_.size()); }
    f_material& material(int i) { return *materials_[static_cast<std::size_t>(i)]; }
    const f_material& material(int i) const { return *materials_[static_cast<std::size_t>(i)]; }
    int camera_count() const { return static_cast<int>(cameras_.size()); }
    const f_camera& camera(int i) const { return *cameras_[static_cast<std::size_t>(i)]; }
    int light_count() const { return static_cast<int>(lights_.size()); }
    const f_light& light(int i) const { return *lights_[static_cast<std::size_t>(i)]; }

    // The first of that exact name, or null.
    f_material* find_material(const std::string& name);
    f_mesh* find_mesh(const std::string& name);

    // The next OpenGL texture name to hand out; it only grows, names are never reused.
    static int texture_name_counter();

protected:
    // Minimum and maximum over the positions of all meshes.
    void compute_bounds();
    // Takes the texture base from the process-wide counter and moves the counter on.
    void assign_texture_names();

    std::vector<std::unique_ptr<f_camera>> cameras_;
    std::vector<std::unique_ptr<f_light>> lights_;
    std::vector<std::unique_ptr<f_mesh>> meshes_;
    std::vector<std::unique_ptr<f_material>> materials_;

private:
    f_vec3 bounds_min_;
    f_vec3 bounds_max_;
    f_vec3 translation_;
    f_vec3 rotation_;
    int texture_base_ = 0;
    int normal_mode_ = 2;
};
