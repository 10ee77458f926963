#include "f_event.h"

#include "f_process_platform.h"

namespace {

f_event_sink event_sink = nullptr;

} // namespace

void set_event_sink(f_event_sink sink)
{
    event_sink = sink;
}

bool dispatch_to_sink(const f_event& event)
{
    if (event_sink != nullptr)
        return event_sink(event);
    // Without a window system every event takes its default action, and the loss of
    // the window ends the message loop, since nothing else could end it any more.
    if (event.type == event_destroyed)
        request_quit(0);
    return true;
}
