/*
 * Turns fatal signals into a crash report dialog. The constructor records the executable path,
 * registers an alternate signal stack and installs on_fatal_signal for six signals. The handler
 * maps the signal and its context to an exception code, walks the frame-pointer chain, and formats
 * the report. It then shows the report with an offer to mail it, and ends the process by the same
 * signal. Only one thread reports at a time; the destructor restores the default actions.
 */
#include "f_crash_handler_platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "f_message.h"
#include "f_message_box_platform.h"
#include "f_path.h"

// Handed to the spawned mail program as its environment.
extern char** environ;

namespace {

// Each code here also has a name in exception_names, so exception_name finds it.
constexpr unsigned int code_datatype_misalignment = 0x80000002;
constexpr unsigned int code_breakpoint = 0x80000003;
constexpr unsigned int code_single_step = 0x80000004;
constexpr unsigned int code_access_violation = 0xC0000005;
constexpr unsigned int code_in_page_error = 0xC0000006;
constexpr unsigned int code_illegal_instruction = 0xC000001D;
constexpr unsigned int code_array_bounds_exceeded = 0xC000008C;
constexpr unsigned int code_flt_divide_by_zero = 0xC000008E;
constexpr unsigned int code_flt_inexact_result = 0xC000008F;
constexpr unsigned int code_flt_invalid_operation = 0xC0000090;
constexpr unsigned int code_flt_overflow = 0xC0000091;
constexpr unsigned int code_flt_underflow = 0xC0000093;
constexpr unsigned int code_int_divide_by_zero = 0xC0000094;
constexpr unsigned int code_int_overflow = 0xC0000095;
constexpr unsigned int code_priv_instruction = 0xC0000096;
constexpr unsigned int code_stack_overflow = 0xC00000FD;
// An abort (a failed check of the C or C++ runtime) is not an exception of the table: it is
// reported under the code of a fatal application exit, named "Unknown".
constexpr unsigned int code_fatal_app_exit = 0x40000015;

struct exception_entry {
    unsigned int code;
    const char* name;
};

// Searched linearly by code; some entries have no signal that maps to them.
const exception_entry exception_names[] = {
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

const int handled_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

// Big enough for the report dialog, which runs on it after a stack overflow.
constexpr std::size_t alternate_stack_size = 256 * 1024;
alignas(16) char alternate_stack[alternate_stack_size];

// A fault of the report code itself is not reported again; another thread that faults while
// a report is open waits for the process to end.
std::atomic<pid_t> reporting_thread{0};

// The address the mail link goes to; set_support_address replaces it, cut to 255 characters.
char support_address_text[256] = "support@brindlemoor.example";
// Run with the escaped mailto link as its only argument; null turns mailing off.
const char* mail_program = "xdg-open";

// The program's own file name, for stack frames in the executable.
char program_file[260];

// Copies count bytes at address into output without touching them directly: the kernel
// reports an unreadable source as an error of the write into a pipe instead of a fault.
bool read_memory(std::uintptr_t address, void* output, std::size_t count)
{
    int pipe_ends[2];
    // O_CLOEXEC keeps the pipe out of any program another thread spawns meanwhile.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return false;
    // Both ends belong to this thread, so the write must fit the pipe's buffer with no reader
    // waiting; the callers ask for 1 byte or two words.
    long written = syscall(SYS_write, pipe_ends[1], reinterpret_cast<const void*>(address), count);
    bool ok = false;
    if (written > 0) {
        long got = syscall(SYS_read, pipe_ends[0], output, static_cast<std::size_t>(written));
        // Only a complete copy counts; a partial write, for memory that turns unreadable midway,
        // gives false.
        ok = written == static_cast<long>(count) && got == written;
    }
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return ok;
}

// A fault close to the stack pointer is taken as the stack running into its guard page.
bool near_stack_pointer(std::uintptr_t address, std::uintptr_t stack_pointer)
{
    constexpr std::uintptr_t reach = 64 * 1024;
    // Within 64 KiB on either side: with the stack pointer at 0x70000000, a fault at 0x6FFF0000
    // lies exactly 64 KiB below and still counts.
    return address + reach >= stack_pointer && address <= stack_pointer + reach;
}

struct fault_context {
    std::uintptr_t instruction = 0;
    std::uintptr_t frame = 0;
    std::uintptr_t stack = 0;
    bool write = false;
    bool execute = false;
};

fault_context context_of(void* platform_context)
{
    fault_context c;
    auto* uc = static_cast<ucontext_t*>(platform_context);
    // With no context every field stays zero, so the stack-overflow test is skipped and the stack
    // walk stops at its first address.
    if (uc == nullptr)
        return c;
#if defined(__x86_64__)
    c.instruction = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    c.frame = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
    c.stack = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
    auto error = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_ERR]);
    c.write = (error & 2) != 0;
    c.execute = (error & 16) != 0;
#elif defined(__aarch64__)
    // On AArch64 register 29 holds the frame pointer; the access kind is not read, so write and
    // execute stay false and any access violation is reported as a read.
    c.instruction = uc->uc_mcontext.pc;
    c.frame = uc->uc_mcontext.regs[29];
    c.stack = uc->uc_mcontext.sp;
#endif
    return c;
}

f_crash_exception exception_of(int signal_number, const siginfo_t* info, const fault_context& context)
{
    // Signals with no mapping below, SIGABRT among them, keep this fatal-exit code.
    f_crash_exception e{code_fatal_app_exit, nullptr, {0, 0}};
    int how = info != nullptr ? info->si_code : 0;
    auto address = info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    switch (signal_number) {
    case SIGSEGV:
        // Both unmapped and protected pages count, as long as the fault lies near the stack
        // pointer.
        if ((how == SEGV_MAPERR || how == SEGV_ACCERR) && context.stack != 0 &&
            near_stack_pointer(address, context.stack)) {
            e.code = code_stack_overflow;
        } else {
            // The kind of access: 0 read, 1 write, 8 execution of a page that holds no code.
            e.code = code_access_violation;
            e.parameters[0] = context.execute ? 8 : context.write ? 1 : 0;
            e.parameters[1] = address;
        }
        break;
    case SIGBUS:
        // Misaligned access is the only bus error kept apart; every other one is reported as an
        // in-page error.
        e.code = how == BUS_ADRALN ? code_datatype_misalignment : code_in_page_error;
        break;
    case SIGFPE:
        switch (how) {
        case FPE_INTOVF: e.code = code_int_overflow; break;
        case FPE_FLTDIV: e.code = code_flt_divide_by_zero; break;
        case FPE_FLTOVF: e.code = code_flt_overflow; break;
        case FPE_FLTUND: e.code = code_flt_underflow; break;
        case FPE_FLTRES: e.code = code_flt_inexact_result; break;
        case FPE_FLTINV: e.code = code_flt_invalid_operation; break;
        case FPE_FLTSUB: e.code = code_array_bounds_exceeded; break;
        // Integer division by zero and every code not listed above end up here.
        default: e.code = code_int_divide_by_zero; break;
        }
        break;
    case SIGILL:
        e.code = how == ILL_PRVOPC || how == ILL_PRVREG ? code_priv_instruction : code_illegal_instruction;
        break;
    case SIGTRAP:
        e.code = how == TRAP_TRACE ? code_single_step : code_breakpoint;
        break;
    default:
        break;
    }
    // The name comes from the table, so the fatal-exit code gets "Unknown".
    e.name = exception_name(e.code);
    return e;
}

void install(void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // Every handled signal is blocked while the handler runs, so a second one waits instead of
    // breaking into the report.
    for (int s : handled_signals)
        sigaddset(&action.sa_mask, s);
    for (int s : handled_signals) {
        if (handler != nullptr) {
            action.sa_sigaction = handler;
            // SA_ONSTACK runs the handler on the alternate stack, so even a stack overflow can be
            // reported.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        } else {
            // A null handler restores the default action of every handled signal.
            action.sa_handler = SIG_DFL;
            action.sa_flags = 0;
        }
        sigaction(s, &action, nullptr);
    }
}

// Ends the process by the signal itself with its default action, so that the parent sees
// what happened and a core dump is written where the system keeps them.
void end_by_signal(int signal_number)
{
    signal(signal_number, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    // Inside the handler the signal is blocked by sa_mask, so it must be unblocked for raise to
    // take effect.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    // Reached only if raise returns; 128 plus the signal number gives 139 for SIGSEGV, which is
    // 11.
    _exit(128 + signal_number);
}

void on_fatal_signal(int signal_number, siginfo_t* info, void* platform_context)
{
    // Thread ids are never 0, so 0 in reporting_thread means no report is running.
    pid_t me = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t nobody = 0;
    // On failure nobody receives the reporting thread's id: the same thread faulting inside its
    // own report ends the process at once, and any other thread waits forever.
    if (!reporting_thread.compare_exchange_strong(nobody, me)) {
        if (nobody == me)
            end_by_signal(signal_number);
        for (;;)
            pause();
    }

    fault_context context = context_of(platform_context);
    f_crash_exception exception = exception_of(signal_number, info, context);
    char trace[2048];
    // The walk starts at the faulting instruction and frame, not at this handler.
    walk_stack(reinterpret_cast<const void*>(context.instruction), reinterpret_cast<const void*>(context.frame),
               trace, sizeof trace);
    // Room for the 2048-byte trace plus the message text; snprintf cuts anything longer.
    char report[2304];
    format_crash_report(exception, trace, report, sizeof report);
    show_report(report);
    end_by_signal(signal_number);
}

} // namespace

f_crash_handler_platform::f_crash_handler_platform()
{
    // readlink writes no terminator, so one byte is kept free for it; a failure leaves an empty
    // name.
    ssize_t n = readlink("/proc/self/exe", program_file, sizeof program_file - 1);
    program_file[n > 0 ? n : 0] = 0;

    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = alternate_stack_size;
    stack.ss_flags = 0;
    // sigaltstack registers the alternate stack for the constructing thread only.
    sigaltstack(&stack, nullptr);
    install(on_fatal_signal);
}

f_crash_handler_platform::~f_crash_handler_platform()
{
    // Restores the default actions; the alternate stack stays registered.
    install(nullptr);
}

const char* exception_name(unsigned int code)
{
    for (const exception_entry& e : exception_names) {
        if (e.code == code)
            return e.name;
    }
    return "Unknown";
}

void format_crash_report(const f_crash_exception& exception, const char* trace, char* output, std::size_t size)
{
    // The format comes from message text 10 and takes the code, the name, both parameters and the
    // trace, in that order.
    std::snprintf(output, size, message_text(10), exception.code, exception.name, exception.parameters[0],
                  exception.parameters[1], trace);
}

void walk_stack(const void* start_address, const void* start_frame, char* output, std::size_t size)
{
    // A zero size leaves output untouched; otherwise output is always terminated, and stays empty
    // if the first address fails.
    if (size == 0)
        return;
    output[0] = 0;
    std::size_t used = 0;
    auto address = reinterpret_cast<std::uintptr_t>(start_address);
    auto frame = reinterpret_cast<std::uintptr_t>(start_frame);
    // At most 32 frames are listed.
    for (int i = 0; i < 32; ++i) {
        // An address in no module still names its line when it is mapped memory.
        Dl_info module{};
        const char* name = "";
        if (dladdr(reinterpret_cast<const void*>(address), &module) != 0 && module.dli_fname != nullptr) {
            // An empty module name stands for the executable itself, so the saved program path is
            // used instead.
            name = module.dli_fname[0] != 0 ? module.dli_fname : program_file;
        } else {
            unsigned char probe;
            // The walk stops at an address that lies in no module and cannot be read.
            if (!read_memory(address, &probe, 1))
                break;
        }
        // Long module names are cut so that the address and the line break always stay.
        char line[80];
        // A line is at most 68 characters: 4 for the index, 40 for the name, 6 for " at 0x", 16
        // digits and 2 for the line break, so it always fits line.
        int n = std::snprintf(line, sizeof line, "%02d: %.40s at 0x%016llx\r\n", i, file_name_part(name),
                              static_cast<unsigned long long>(address));
        // A line that does not fit together with its terminator ends the trace, so no line is ever
        // cut.
        if (n < 0 || used + static_cast<std::size_t>(n) >= size)
            break;
        std::memcpy(output + used, line, static_cast<std::size_t>(n) + 1);
        used += static_cast<std::size_t>(n);

        std::uintptr_t saved[2];
        // A frame record holds the caller's frame pointer, then the return address; an unaligned
        // or unreadable frame pointer ends the walk.
        if (frame % sizeof(void*) != 0 || !read_memory(frame, saved, sizeof saved))
            break;
        frame = saved[0];
        address = saved[1];
    }
}

void show_report(const char* report)
{
    input_blocked = 1;
    // A nonzero answer from the dialog starts the mail program with the report.
    if (show_question_box(message_text(14), report, message_text(11), message_text(12)) != 0)
        mail_report(report);
}

void escape_link(const char* text, char* output)
{
    static const char digits[] = "0123456789abcdef";
    // Bytes 33 to 127 pass through unchanged and every other byte becomes % and two lower-case hex
    // digits, so a space gives %20 and a line feed %0a; output needs up to three bytes per input
    // byte plus one.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p >= 33 && *p <= 127) {
            *output++ = static_cast<char>(*p);
        } else {
            *output++ = '%';
            *output++ = digits[*p >> 4];
            *output++ = digits[*p & 15];
        }
    }
    *output = 0;
}

void set_support_address(const char* address)
{
    // Cut to 255 characters; null stores an empty address.
    std::snprintf(support_address_text, sizeof support_address_text, "%s", address != nullptr ? address : "");
}

const char* support_address()
{
    return support_address_text;
}

void set_mail_program(const char* program)
{
    // Only the pointer is kept, so the string must outlive any report.
    mail_program = program;
}

int mail_report(const char* report)
{
    if (mail_program == nullptr)
        return -1;
    // Static storage keeps these 9 KiB of buffers off the handler's stack.
    static char link[2304];
    static char escaped[3 * sizeof link + 1];
    // The whole link, report included, is cut at 2303 characters before escaping.
    std::snprintf(link, sizeof link, "mailto:%s?subject=%s error report&body=%s", support_address_text,
                  message_text(16), report);
    // Escaping after the link is assembled lets its :, ?, = and & pass through while spaces and
    // line breaks are encoded.
    escape_link(link, escaped);
    char program[256];
    // posix_spawnp takes writable argument strings, so the program name is copied first.
    std::snprintf(program, sizeof program, "%s", mail_program);
    char* arguments[] = {program, escaped, nullptr};
    pid_t child = -1;
    // The program is searched on PATH; the function returns the child's id without waiting for it,
    // or -1 if the program could not start.
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return -1;
    return static_cast<int>(child);
}
