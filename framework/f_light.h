#pragma once

#include "f_material.h"
#include "f_scene_object.h"
#include "f_vec3.h"

// A light of the file, kept with the scene; nothing draws with it.
class f_light : public f_scene_object {
public:
    ~f_light() override;

    f_vec3 position;
    f_colour3 colour;
    f_vec3 spot_target;
    float hotspot = 0.0f;
    float falloff = 0.0f;
    float outer_range = 1000.0f;
    float inner_range = 100.0f;
};
