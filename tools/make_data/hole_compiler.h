#pragma once

#include <string>

#include "package_writer.h"
#include "hole_source.h"

// A hole source compiled into what the game reads: the hole map text and its tile sheet.
struct compiled_hole {
    std::string map_text;
    std::string sheet_name;
    byte_buffer sheet_png;
    int looks = 0; // distinct blocks drawn, the ground outside included
};

// Builds the map and the sheet named after the hole (name.txt, name.png); false with
// "file:line:column: message" in error when the hole cannot be built as written.
bool compile_hole(const hole_source& source, const std::string& name, compiled_hole& out, std::string& error);
