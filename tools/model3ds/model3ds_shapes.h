#pragma once

#include "model3ds_writer.h"

// Simple closed shapes for tests, benchmarks and the data generator. Faces are
// counter-clockwise seen from outside.
namespace model3ds {

// A UV sphere around the origin: rings bands from pole to pole, segments around;
// 2 * segments * (rings - 1) triangles, smoothing group 1, texture coordinates.
mesh sphere(const std::string& name, float radius, int rings, int segments);
// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1) on 8 shared corners; each side
// has its own smoothing group (1, 2, 4, 8, 16, 32).
mesh box(const std::string& name, float x0, float y0, float z0, float x1, float y1, float z1);

} // namespace model3ds
