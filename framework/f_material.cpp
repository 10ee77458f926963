/*
 * Keeps a material's shininess and transparency inside 0 to 1.
 */
#include "f_material.h"

namespace {

float clamp_unit(float value)
{
    // Written as !(value > 0) so that NaN also gives 0. Examples: -0.2 gives 0, 1.5 gives 1, 0.4
    // stays 0.4.
    if (!(value > 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

} // namespace

f_material::~f_material() = default;

void f_material::set_shininess(float value)
{
    shininess_ = clamp_unit(value);
}

void f_material::set_transparency(float value)
{
    transparency_ = clamp_unit(value);
}
