/*
 * Float vector arithmetic: length is taken in long double, and normalise multiplies each component
 * by the reciprocal of that length, leaving a zero-length vector as it is.
 */
#include "f_vec3.h"

#include <cmath>

f_vec3 difference(const f_vec3& a, const f_vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

long double length(const f_vec3& v)
{
    long double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

f_vec3 normalise(const f_vec3& v)
{
    long double l = length(v);
    if (l == 0.0L)
        return v;
    long double f = 1.0L / l;
    return {static_cast<float>(v.x * f), static_cast<float>(v.y * f), static_cast<float>(v.z * f)};
}

f_vec3 cross(const f_vec3& p, const f_vec3& q)
{
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
