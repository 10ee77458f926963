#pragma once

// Cuts the last component off a path in place; true if something was cut.
// "\", "/" and ":" all separate components.
bool strip_file_name(char* path);
// The last component of path (a pointer into it); null for a null path.
char* file_name_part(char* path);
const char* file_name_part(const char* path);
