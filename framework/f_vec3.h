#pragma once

// A point or direction of the scene model.
struct f_vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

f_vec3 difference(const f_vec3& a, const f_vec3& b);
// Computed in extended precision.
long double length(const f_vec3& v);
// The unit vector along v; a zero vector comes back unchanged.
f_vec3 normalise(const f_vec3& v);
f_vec3 cross(const f_vec3& p, const f_vec3& q);
