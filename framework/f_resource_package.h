#pragma once

#include "f_list.h"
#include "f_resource.h"

// One entry of a package as its header gives it.
struct f_package_entry {
    char name[101]; // the 100-byte name field, always ended with a zero byte here
    char type;      // the type byte; an empty one reads as '0', a regular member
    int size;       // the length of the entry's data in bytes
};

// An uncompressed TAR archive whose regular members open as views.
class f_resource_package : public f_resource {
public:
    ~f_resource_package() override;
    int find_member(const char* name, f_resource_platform* target) override;
    // Walks the entries from the first, calling visit for each until it returns false: 0 at the
    // end block or when visit stops the walk, otherwise the failed read's code, or 106 for a
    // size beyond 2 GiB. While visit runs, the package's position is the entry's data.
    int list_members(bool (*visit)(const f_package_entry& entry, void* data), void* data);
};

// The registered packages, searched in order before loose files. Those still registered when
// the program ends are closed and deleted then.
f_list<f_resource_package>& resource_providers();
// Opens a package by name and appends it to the providers.
int add_package(const char* name);
// Closes and forgets every registered package.
void remove_packages();
