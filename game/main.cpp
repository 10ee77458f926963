#include "f_crash_handler.h"
#include "g_entry.h"

// Installed before main runs, removed at process exit.
static f_crash_handler crash_handler;

int main()
{
    return run_game();
}
