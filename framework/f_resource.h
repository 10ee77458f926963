#pragma once

#include "f_resource_platform.h"

// A named, read-only resource file: a package member or a loose file.
class f_resource : public f_resource_platform {
public:
    ~f_resource() override;
};
