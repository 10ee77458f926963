#pragma once

#include "model3ds_writer.h"
#include "package_writer.h"

// The two golfers the player can choose between.
enum golfer_kind { golfer_boy, golfer_girl };

// A golfer addressing the ball with a putter: faces +y and stands so that, once centred by
// its bounds and moved 80 units along -y as the hole view places it, the putter rests just
// behind a ball at the origin (on its +x side: play goes towards -x).
model3ds::scene golfer_scene(golfer_kind kind);
// Its texture ("boytex.png" or "girltex.png"), RGB.
bool make_golfer_texture(golfer_kind kind, byte_buffer& out);
