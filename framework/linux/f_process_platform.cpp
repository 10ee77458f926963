#include "f_process_platform.h"

#include <SDL.h>
#include <unistd.h>

#include <cstring>

#include "f_clock_platform.h"
#include "f_display_platform.h"

namespace {

f_display_platform* message_window = nullptr;

bool timer_running = false;
int timer_period = 0;
std::uint32_t timer_deadline = 0;

// Milliseconds until the timer is due (0 when overdue), or -1 without a timer.
int wait_time()
{
    if (!timer_running)
        return -1;
    auto remaining = static_cast<std::int32_t>(timer_deadline - tick_count());
    return remaining > 0 ? remaining : 0;
}

// Delivers the tick when the deadline has passed; the timer is periodic like the
// platform timer it stands for, so the next deadline follows at once.
void deliver_due_tick()
{
    if (!timer_running || static_cast<std::int32_t>(tick_count() - timer_deadline) < 0)
        return;
    timer_deadline = tick_count() + static_cast<std::uint32_t>(timer_period);
    if (message_window == nullptr)
        return;
    SDL_Event tick{};
    tick.type = posted_message_type(posted_message::timer);
    tick.user.code = frame_timer_id;
    message_window->window_message(tick);
}

// One batch: the first event (if any) and every further one already queued, then the
// tick if it is due, then the frame. Returns true at the quit message.
bool handle_batch(SDL_Event* first, int* code)
{
    SDL_Event event;
    bool have = first != nullptr;
    if (have)
        event = *first;
    else
        have = SDL_PollEvent(&event) != 0;
    while (have) {
        if (event.type == posted_message_type(posted_message::quit)) {
            *code = event.user.code;
            return true;
        }
        if (message_window != nullptr)
            message_window->window_message(event);
        have = SDL_PollEvent(&event) != 0;
    }
    deliver_due_tick();
    if (message_window != nullptr)
        message_window->flush_frame();
    return false;
}

} // namespace

void module_file_name(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n < 0)
        n = 0;
    buffer[n] = 0;
}

void current_directory(char* buffer, std::size_t size)
{
    if (size == 0)
        return;
    if (getcwd(buffer, size) == nullptr)
        buffer[0] = 0;
}

bool change_directory(const char* path)
{
    return chdir(path) == 0;
}

std::uint32_t posted_message_type(posted_message which)
{
    // The event queue is started here as well, so that posting and quitting work before
    // (and without) a display.
    static const Uint32 base = [] {
        SDL_InitSubSystem(SDL_INIT_EVENTS);
        return SDL_RegisterEvents(4);
    }();
    return base + static_cast<Uint32>(which);
}

int run_message_loop()
{
    posted_message_type(posted_message::quit);
    for (;;) {
        // Without the event system nothing could ever arrive.
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
            return 0;
        SDL_Event event;
        int timeout = wait_time();
        bool have = (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) != 0;
        int code = 0;
        if (handle_batch(have ? &event : nullptr, &code))
            return code;
    }
}

bool handle_pending_messages(int* code)
{
    posted_message_type(posted_message::quit);
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return false;
    SDL_PumpEvents();
    return handle_batch(nullptr, code);
}

void request_quit(int code)
{
    SDL_Event event{};
    event.type = posted_message_type(posted_message::quit);
    event.user.code = code;
    SDL_PushEvent(&event);
}

void set_message_window(f_display_platform* display)
{
    message_window = display;
}

void set_platform_timer(int period)
{
    timer_running = true;
    timer_period = period;
    timer_deadline = tick_count() + static_cast<std::uint32_t>(period);
}

void stop_platform_timer()
{
    timer_running = false;
}

bool platform_timer_running()
{
    return timer_running;
}
