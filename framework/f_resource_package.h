#pragma once

#include "f_list.h"
#include "f_resource.h"

// An uncompressed TAR archive whose regular members open as views.
class f_resource_package : public f_resource {
public:
    ~f_resource_package() override;
    int find_member(const char* name, f_resource_platform* target) override;
};

// The registered packages, searched in order before loose files.
f_list<f_resource_package>& resource_providers();
// Opens a package by name and appends it to the providers.
int add_package(const char* name);
