#pragma once

#include <cstddef>

#include "f_object.h"

// Installs the process's handler for fatal signals (on an alternate stack, so that a stack
// overflow is reported too) while it exists; one static instance lives from static
// initialisation to process exit. A fault shows the crash report and then ends the process
// by the same signal with its default action.
class f_crash_handler_platform : public f_object {
public:
    f_crash_handler_platform();
    ~f_crash_handler_platform() override;
};

// What a fault is called in the report: an exception code, its name and two parameters.
struct f_crash_exception {
    unsigned int code;
    const char* name;
    unsigned long long parameters[2];
};

// The name of an exception code; "Unknown" for codes outside the table.
const char* exception_name(unsigned int code);
// Formats the crash report (message 10) for an exception and a stack trace; output is always
// terminated and holds at most size - 1 characters.
void format_crash_report(const f_crash_exception& exception, const char* trace, char* output, std::size_t size);

// Writes up to 32 lines "NN: module at 0xADDRESS" following the saved frame pointers, starting
// at address and frame. Every read of the stack is checked, so a broken chain only ends the
// trace. Only whole lines are written; size should be 2048.
void walk_stack(const void* address, const void* frame, char* output, std::size_t size);
// Shows the report dialog and hands the report to the mail program when asked. Without a
// video device the report goes to standard error and counts as "&Quit".
void show_report(const char* report);
// Copies text, writing bytes outside 33..127 as %xx; output must hold 3 * strlen + 1 bytes.
void escape_link(const char* text, char* output);

// The address the mail hand-off writes to. The settings may replace our default; the text
// is copied.
void set_support_address(const char* address);
const char* support_address();
// The program that opens the mailto link ("xdg-open"); null turns the hand-off off (tests).
// The text is not copied and must outlive its use.
void set_mail_program(const char* program);
// Starts the mail program with the escaped mailto link of the report as its one argument
// (never through a shell). Returns the started process's id, or -1 when nothing was started.
int mail_report(const char* report);
