#pragma once

#include <cstddef>

#include "f_object.h"

// Installs the process's handler for fatal signals while it exists; one static instance
// lives from static initialisation to process exit.
class f_crash_handler_platform : public f_object {
public:
    f_crash_handler_platform();
    ~f_crash_handler_platform() override;
};

// Writes up to 32 lines "NN: module at 0xADDRESS" following the saved frame pointers.
void walk_stack(const void* address, const void* frame, char* output, std::size_t size);
// Shows the report dialog and hands the report to the mail program when asked.
void show_report(const char* report);
// Copies text, writing bytes outside 33..127 as %xx; output must hold 3 * strlen + 1 bytes.
void escape_link(const char* text, char* output);
