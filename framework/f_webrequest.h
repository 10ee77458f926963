#pragma once

#include "f_webrequest_platform.h"

// The HTTP client the game creates.
class f_webrequest : public f_webrequest_platform {
public:
    using f_webrequest_platform::f_webrequest_platform;
    ~f_webrequest() override;
};
