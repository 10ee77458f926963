/*
 * Runs deliberate faults in child processes with the crash handler installed: division by zero,
 * bad reads and writes, traps, abort, stack overflow and a failed assertion. It then checks the
 * report each child writes to standard error: the fixed heading, the exception code and name, two
 * parameters, and a numbered stack trace whose first lines point into the faulting function of
 * this executable. trace_of parses the "NN: module at 0xADDRESS" lines, and inside matches an
 * address against the first 1024 bytes of a function. The remaining tests call walk_stack,
 * exception_name, escape_link, mail_report and show_report directly, and the mail tests use a
 * shell script that records its arguments into a temporary file.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "f_crash_handler.h"
#include "f_message.h"
#include "f_path.h"

// The faulting functions below keep their faults away from the sanitizers, which would
// otherwise report them first.
#define FAULTING __attribute__((noinline, noclone, no_sanitize("address", "undefined")))

namespace {

// Being volatile, zero and low_address must be loaded at run time, so the compiler cannot fold the
// faults away, and stores to sink cannot be dropped.
volatile int zero = 0;
volatile std::uintptr_t low_address = 0x10;
volatile int sink = 0;
// recurse_forever stops only at this depth, which no 1 MiB stack reaches with 512-byte frames, so
// the recursion ends by overflowing the stack.
volatile int recursion_limit = INT_MAX;

FAULTING int divide_by_zero()
{
    // The divisor is read at run time, so the division itself raises SIGFPE, which the report
    // shows with both parameters zero.
    return 1000 / zero;
}

FAULTING void write_to_low_address()
{
    *reinterpret_cast<volatile int*>(low_address) = 1;
}

FAULTING void read_from_low_address()
{
    // The expected first parameter is 0 for this read and 1 for the write above, and the second
    // parameter is the address 0x10 in both cases.
    sink = *reinterpret_cast<volatile int*>(low_address);
}

FAULTING void illegal_instruction()
{
    sink = 1;
    // The test expects the trap to arrive as SIGILL and be reported as an illegal instruction.
    __builtin_trap();
}

FAULTING void breakpoint()
{
    sink = 1;
    asm volatile("int3");
    sink = 2;
}

FAULTING void call_abort()
{
    std::abort();
}

FAULTING int recurse_forever(int depth)
{
    // Each frame carries a 512-byte volatile array, so the stack fills after at most about 2048
    // frames.
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth == recursion_limit)
        return pad[0];
    // Adding pad[1] after the call keeps this from being a tail call, so every level really takes
    // a new frame.
    return recurse_forever(depth + 1) + pad[1];
}

FAULTING void overflow_stack()
{
    // A small stack keeps the run short whatever the shell's limit.
    rlimit limit{1 << 20, 1 << 20};
    // Soft and hard limits of 1 << 20 bytes (1 MiB) apply before the recursion starts.
    setrlimit(RLIMIT_STACK, &limit);
    sink = recurse_forever(0);
}

FAULTING void fault_deep_down(int depth)
{
    if (depth == 0)
        write_to_low_address();
    else
        fault_deep_down(depth - 1);
    // The memory clobber and the store after the call keep each call from being a tail call, so
    // all 41 levels stay on the stack as separate frames.
    asm volatile("" ::: "memory");
    sink = depth;
}

FAULTING void fault_forty_frames_down()
{
    // The 41 frames of fault_deep_down plus write_to_low_address are more than the 32 lines a
    // trace shows.
    fault_deep_down(40);
}

// __LINE__ + 3 is the line of the F_ASSERT below, which the report's Line field must name; moving
// the assertion means changing the offset.
constexpr int assertion_line = __LINE__ + 3;
FAULTING void fail_an_assertion()
{
    // Fails because zero holds 0.
    F_ASSERT(zero == 1);
    sink = 1;
}

std::string program_name()
{
    char path[260] = {};
    // readlink does not terminate the path, hence the explicit zero; on failure n is -1 and the
    // path stays empty.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = 0;
    // Only the last path component is returned, because that is what the trace's module field is
    // compared with.
    return file_name_part(path);
}

struct trace_line {
    int number;
    std::string module;
    std::uintptr_t address;
};

// The lines after "Stack trace:\r\n", each "NN: module at 0xADDRESS\r\n".
std::vector<trace_line> trace_of(const std::string& report)
{
    std::vector<trace_line> lines;
    std::size_t at = report.find("Stack trace:\r\n");
    if (at == std::string::npos)
        return lines;
    // Skips the 14 characters of "Stack trace:\r\n".
    at += 14;
    for (;;) {
        std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos)
            break;
        std::string line = report.substr(at, end - at);
        std::size_t mark = line.rfind(" at 0x");
        // Parsing stops at the first line not shaped like "NN: ... at 0x", for example the empty
        // line after a trace, and a last line without CRLF is dropped. For instance, "03: prog at
        // 0x401a2c" gives number 3, module "prog" and address 0x401a2c.
        if (line.size() < 4 || line[2] != ':' || mark == std::string::npos)
            break;
        lines.push_back({std::atoi(line.c_str()), line.substr(4, mark - 4),
                         static_cast<std::uintptr_t>(std::strtoull(line.c_str() + mark + 6, nullptr, 16))});
        at = end + 2;
    }
    return lines;
}

bool inside(std::uintptr_t address, void* function)
{
    auto start = reinterpret_cast<std::uintptr_t>(function);
    // A function is taken to cover 1024 bytes from its entry; that window is a bound for these
    // short bodies, not their real size.
    return address >= start && address < start + 1024;
}

// Runs body in a child with the crash handler installed and the mail hand-off off.
template <class Body>
child_outcome crash_in_child(Body body)
{
    // run_in_child returns the child's status and its standard error as an outcome.
    return run_in_child([&] {
        // No core files from the faults on purpose.
        rlimit no_core{0, 0};
        // Zero soft and hard core limits, so the faults leave no core files.
        setrlimit(RLIMIT_CORE, &no_core);
        // The handler lives while body runs; set_mail_program(nullptr) turns the hand-off off,
        // after which mail_report returns -1, as the mail test shows.
        f_crash_handler handler;
        set_mail_program(nullptr);
        body();
    });
}

} // namespace

TEST(crash_report, faults_are_reported_with_code_name_parameters_and_trace)
{
    struct {
        const char* what;
        void (*body)();
        void* faulting_function;
        int signal_number;
        const char* exception;
        const char* parameters;
    } cases[] = {
        {"division by zero", [] { sink = divide_by_zero(); }, reinterpret_cast<void*>(&divide_by_zero), SIGFPE,
         "0xc0000094 (EXCEPTION_INT_DIVIDE_BY_ZERO)", "0x0000000000000000 0x0000000000000000"},
        {"write to 0x10", write_to_low_address, reinterpret_cast<void*>(&write_to_low_address), SIGSEGV,
         "0xc0000005 (EXCEPTION_ACCESS_VIOLATION)", "0x0000000000000001 0x0000000000000010"},
        {"read from 0x10", read_from_low_address, reinterpret_cast<void*>(&read_from_low_address), SIGSEGV,
         "0xc0000005 (EXCEPTION_ACCESS_VIOLATION)", "0x0000000000000000 0x0000000000000010"},
        {"illegal instruction", illegal_instruction, reinterpret_cast<void*>(&illegal_instruction), SIGILL,
         "0xc000001d (EXCEPTION_ILLEGAL_INSTRUCTION)", "0x0000000000000000 0x0000000000000000"},
        {"breakpoint", breakpoint, reinterpret_cast<void*>(&breakpoint), SIGTRAP,
         "0x80000003 (EXCEPTION_BREAKPOINT)", "0x0000000000000000 0x0000000000000000"},
        {"stack overflow", overflow_stack, reinterpret_cast<void*>(&recurse_forever), SIGSEGV,
         "0xc00000fd (EXCEPTION_STACK_OVERFLOW)", "0x0000000000000000 0x0000000000000000"},
        {"abort", call_abort, nullptr, SIGABRT, "0x40000015 (Unknown)", "0x0000000000000000 0x0000000000000000"},
    };
    const std::string module = program_name();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        child_outcome outcome = crash_in_child(c.body);
        // The child must die by the original signal, so the handler lets the fault end the process
        // after reporting.
        EXPECT_TRUE(outcome.killed_by(c.signal_number)) << "status " << outcome.status;
        const std::string& report = outcome.error_output;
        // rfind from position 0 can only match at 0, so this checks that the report begins with
        // the heading.
        EXPECT_EQ(report.rfind("Brindlemoor error report: Brindlemoor version 1.5.1 terminated due to an internal "
                               "error.\r\nPlease contact support with this information.\r\n\r\n",
                               0),
                  0u)
            << report;
        // The parameters must be followed directly by a blank line and the trace's first line "00:
        // ".
        EXPECT_NE(report.find(std::string("\r\n\r\nException:\t") + c.exception + "\r\nParameters:\t" +
                              c.parameters + "\r\n\r\nStack trace:\r\n00: "),
                  std::string::npos)
            << report;
        if (c.faulting_function == nullptr)
            continue;
        std::vector<trace_line> trace = trace_of(report);
        ASSERT_GE(trace.size(), 2u) << report;
        EXPECT_EQ(trace[0].number, 0);
        EXPECT_EQ(trace[0].module, module);
        // For the stack overflow the faulting function is recurse_forever, not overflow_stack,
        // because the overflow happens deep in the recursion.
        EXPECT_TRUE(inside(trace[0].address, c.faulting_function)) << report;
        EXPECT_EQ(trace[1].number, 1);
        EXPECT_EQ(trace[1].module, module);
    }
}

TEST(crash_report, a_deep_stack_shows_thirty_two_lines)
{
    child_outcome outcome = crash_in_child(fault_forty_frames_down);
    EXPECT_TRUE(outcome.killed_by(SIGSEGV));
    std::vector<trace_line> trace = trace_of(outcome.error_output);
    // Exactly 32 lines, although the stack is deeper: the walk stops after 32.
    ASSERT_EQ(trace.size(), 32u) << outcome.error_output;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(trace[static_cast<std::size_t>(i)].number, i);
    EXPECT_TRUE(inside(trace[0].address, reinterpret_cast<void*>(&write_to_low_address)));
    for (int i = 1; i < 32; ++i)
        EXPECT_TRUE(inside(trace[static_cast<std::size_t>(i)].address, reinterpret_cast<void*>(&fault_deep_down)))
            << "line " << i;
}

TEST(crash_report, an_assertion_reports_file_line_and_trace_then_exits_with_0)
{
    child_outcome outcome = crash_in_child(fail_an_assertion);
    // Unlike a fault, an assertion ends the process with exit status 0 rather than a signal.
    EXPECT_TRUE(outcome.exited_with(0)) << "status " << outcome.status;
    const std::string& report = outcome.error_output;
    EXPECT_EQ(report.rfind("Brindlemoor error report: Assertion failed in Brindlemoor version 1.5.1.\r\nPlease contact "
                           "support with this information.\r\n\r\nModule:\ttest_crash_report.cpp\r\nLine:\t" +
                               std::to_string(assertion_line) + "\r\n\r\nStack trace:\r\n00: ",
                           0),
              0u)
        << report;
    std::vector<trace_line> trace = trace_of(report);
    ASSERT_GE(trace.size(), 2u) << report;
    // Line 00 is the assertion function itself, line 01 the function whose check failed.
    EXPECT_EQ(trace[0].address, reinterpret_cast<std::uintptr_t>(&assertion_failed));
    EXPECT_EQ(trace[0].module, program_name());
    EXPECT_TRUE(inside(trace[1].address, reinterpret_cast<void*>(&fail_an_assertion))) << report;
    EXPECT_EQ(trace[1].module, program_name());
}

TEST(crash_report, assertion_names_only_the_last_component_of_the_file)
{
    struct {
        const char* file;
        const char* module;
    } cases[] = {
        {"..\\win32\\f_list.h", "f_list.h"},
        {"/home/dev/brindlemoor/framework/linux/f_resource_platform.cpp", "f_resource_platform.cpp"},
        {"f_list.h", "f_list.h"},
    };
    for (auto& c : cases) {
        // assertion_failed is called directly, without the handler, and only the part after the
        // last '/' or '\\' becomes the Module.
        child_outcome outcome = run_in_child([&] { assertion_failed(c.file, 42); });
        EXPECT_TRUE(outcome.exited_with(0));
        EXPECT_NE(outcome.error_output.find(std::string("\r\nModule:\t") + c.module + "\r\nLine:\t42\r\n\r\nStack trace:\r\n00: "),
                  std::string::npos)
            << outcome.error_output;
    }
}

TEST(crash_report, stack_walk_ends_at_what_it_cannot_follow)
{
    char trace[2048];
    // An address inside divide_by_zero, used as the first line of the walks below.
    void* here = reinterpret_cast<void*>(&divide_by_zero);
    // An address in no allocation writes nothing.
    walk_stack(nullptr, __builtin_frame_address(0), trace, sizeof trace);
    EXPECT_STREQ(trace, "");
    // A frame that is not aligned, or cannot be read, ends the trace after the first line.
    for (std::uintptr_t frame : {std::uintptr_t(0), std::uintptr_t(0x10), std::uintptr_t(3)}) {
        walk_stack(here, reinterpret_cast<void*>(frame), trace, sizeof trace);
        // walk_stack writes no heading, so one is added to reuse trace_of. Frame 0 cannot be read,
        // 0x10 is a low address and 3 is misaligned.
        EXPECT_EQ(trace_of(std::string("Stack trace:\r\n") + trace).size(), 1u) << trace;
    }
    // Only whole lines fit into a short buffer.
    char short_trace[50];
    // 50 bytes hold one line but not two, so the text must end on a CRLF with no partial second
    // line.
    walk_stack(here, __builtin_frame_address(0), short_trace, sizeof short_trace);
    std::string text = short_trace;
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(trace_of("Stack trace:\r\n" + text).size(), 1u) << text;
}

TEST(crash_report, exception_names)
{
    struct {
        unsigned int code;
        const char* name;
    } cases[] = {
        {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
        {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
        {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
        {0xE06D7363, "Unknown"},
        {0, "Unknown"},
    };
    // Codes outside the names exception_name knows, including 0, give "Unknown".
    for (auto& c : cases)
        EXPECT_STREQ(exception_name(c.code), c.name) << std::hex << c.code;
}

TEST(crash_report, escape_link)
{
    struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"Brindlemoor error report", "Brindlemoor%20error%20report"},
        {"line\r\nnext", "line%0d%0anext"},
        {"Module:\tf_list.h", "Module:%09f_list.h"},
        {"%&?=!~\x7f", "%&?=!~\x7f"},
        {"\x01\x80\xff", "%01%80%ff"},
        {"", ""},
    };
    // Space, CR, LF, tab and bytes below 0x20 or from 0x80 up become lower-case %xx, while other
    // printable characters, '%' and 0x7f included, pass as they are; 64 bytes hold every output
    // here.
    for (auto& c : cases) {
        char output[64];
        escape_link(c.text, output);
        EXPECT_STREQ(output, c.escaped);
    }
}

namespace {

// A stand-in mail program that writes its argument count and arguments into a file.
std::filesystem::path recording_program(const std::filesystem::path& record)
{
    // The process id in the name keeps test runs in parallel apart.
    auto script = std::filesystem::temp_directory_path() / ("brindlemoor_mail_" + std::to_string(getpid()));
    // The script writes its argument count and then each argument on a line of its own.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << "'\n";
    chmod(script.c_str(), 0700);
    return script;
}

std::string contents(const std::filesystem::path& path)
{
    // Read in binary mode, so the text comes back byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(crash_report, mail_hand_off_passes_the_escaped_link_as_one_argument)
{
    auto record = std::filesystem::temp_directory_path() / ("brindlemoor_mail_record_" + std::to_string(getpid()));
    // Removing an old record first keeps a leftover file from passing the test.
    std::filesystem::remove(record);
    auto script = recording_program(record);

    set_mail_program(script.c_str());
    set_support_address("help desk@example.org");
    // mail_report returns the started child's process id. The record must show exactly one
    // argument: the mailto link with the address, subject and body escaped as escape_link does.
    int child = mail_report("Exception:\t0x1 & more\r\nStack trace:\r\n");
    ASSERT_GT(child, 0);
    int status = 0;
    // Waiting for the script to finish writing makes the record complete before it is read.
    waitpid(child, &status, 0);
    EXPECT_EQ(contents(record), "1\nmailto:help%20desk@example.org?subject=Brindlemoor%20error%20report&body="
                                "Exception:%090x1%20&%20more%0d%0aStack%20trace:%0d%0a\n");

    // With the hand-off off nothing starts.
    set_mail_program(nullptr);
    EXPECT_EQ(mail_report("report"), -1);
    // Restores the program and address for the tests that follow in this process.
    set_mail_program("xdg-open");
    set_support_address("support@brindlemoor.example");
    std::filesystem::remove(record);
    std::filesystem::remove(script);
}

TEST(crash_report, without_a_screen_the_report_goes_to_standard_error_and_counts_as_quit)
{
    auto record = std::filesystem::temp_directory_path() / ("brindlemoor_mail_record_" + std::to_string(getpid()));
    std::filesystem::remove(record);
    auto script = recording_program(record);
    child_outcome outcome = run_in_child([&] {
        set_mail_program(script.c_str());
        show_report("the report\r\n");
        // Exit code 7 shows that show_report set input_blocked to 1; any other value gives 8.
        _exit(input_blocked == 1 ? 7 : 8);
    });
    EXPECT_TRUE(outcome.exited_with(7));
    // Without a screen the heading, the report and a trailing newline go to standard error.
    EXPECT_EQ(outcome.error_output, "Brindlemoor error report: the report\r\n\n");
    // After 100 ms a started mail program would have written the record, so its absence shows that
    // none was started.
    usleep(100 * 1000);
    EXPECT_FALSE(std::filesystem::exists(record));
    std::filesystem::remove(script);
}
