#pragma once

#include <cstddef>

// Writes a whole file in folder under name so that a crash, a power loss or another
// process at work in the same folder leaves either the old file or the new one: the bytes
// go to a temporary file of a name no other process uses, reach the disk, and then take
// the name in one step. False when that fails; the old file is then unchanged and the
// temporary one gone.
bool replace_file(const char* folder, const char* name, const void* data, std::size_t size);

// True when a file can be created in the folder. The probe has a name of its own, so it
// never meets another process's files, and is removed again.
bool folder_writable(const char* folder);
