#pragma once

#include "f_crash_handler_platform.h"

// The crash handler the program instantiates once, statically.
class f_crash_handler : public f_crash_handler_platform {
public:
    ~f_crash_handler() override;
};
