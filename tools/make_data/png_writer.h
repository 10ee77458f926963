#pragma once

#include "package_writer.h"

// Encodes 8-bit RGB (channels 3) or RGBA (channels 4) rows, packed without padding, as PNG.
// No time or text chunks are written, so equal pixels give equal files.
bool encode_png(const byte_buffer& pixels, int width, int height, int channels, byte_buffer& out);
