#pragma once

// The program's folder from its own file name, with a trailing "/debug" or "/release"
// (any case) cut off; buffer must hold 260 characters.
void program_folder(char* buffer);
// Cuts one trailing "\debug"/"/debug" or "\release"/"/release" (any case) off folder.
void cut_build_folder(char* folder);
// The whole entry point: working directory, random seed, game object, message loop.
int run_game();
