#pragma once

#include <cstddef>

// The program's own file name (at most size - 1 characters, always terminated).
void module_file_name(char* buffer, std::size_t size);
// The current directory (empty on failure) and a change of it (failure ignored by callers).
void current_directory(char* buffer, std::size_t size);
bool change_directory(const char* path);

// Runs the platform message loop until the quit message; returns its code.
int run_message_loop();
// Posts the quit message with code; safe from any thread.
void request_quit(int code);
