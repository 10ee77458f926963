/*
 * Chooses where the lab tools find resources: a folder becomes the current directory, a package
 * file is added to the resource search, and names from the command line that exist on disk are
 * made absolute so that they still resolve after the directory changes.
 */
#include "lab.h"

#include <cstdio>
#include <filesystem>

#include "f_resource_package.h"
#include "g_entry.h"

namespace fs = std::filesystem;

std::string lab_resource_name(const std::string& name)
{
    std::error_code error;
    // Must run before lab_use_data changes the current directory, or a relative path would point
    // elsewhere.
    if (fs::exists(name, error))
        return fs::absolute(name, error).string();
    return name;
}

bool lab_use_data(const std::string& source)
{
    std::error_code error;
    fs::path folder;
    if (source.empty()) {
        char buffer[260];
        program_folder(buffer);
        folder = buffer;
    } else if (fs::is_directory(source, error)) {
        folder = source;
    } else if (fs::exists(source, error)) {
        // A package is added by its absolute path, and the current directory stays as it is.
        std::string package = fs::absolute(source, error).string();
        int result = add_package(package.c_str());
        if (result != 0) {
            std::fprintf(stderr, "lab: cannot open package %s (result %d)\n", source.c_str(), result);
            return false;
        }
        return true;
    } else {
        std::fprintf(stderr, "lab: no folder or package %s\n", source.c_str());
        return false;
    }
    fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "lab: cannot enter %s\n", folder.c_str());
        return false;
    }
    // A data.gpk in the chosen folder is added too; its result is not checked.
    if (fs::exists("data.gpk", error))
        add_package("data.gpk");
    return true;
}
