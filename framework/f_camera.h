#pragma once

#include "f_scene_object.h"
#include "f_vec3.h"

// A camera of the file, kept with the scene; nothing draws with it.
class f_camera : public f_scene_object {
public:
    ~f_camera() override;

    f_vec3 position;
    f_vec3 target;
    float bank = 0.0f;
    float field_of_view = 80.0f;
    float near_range = 10.0f;
    float far_range = 10000.0f;
};
