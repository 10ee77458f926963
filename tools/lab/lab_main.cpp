#include <CLI/CLI.hpp>

#include "f_crash_handler.h"
#include "lab.h"

static f_crash_handler crash_handler;

int main(int argc, char** argv)
{
    CLI::App app{"brindlemoor-lab: inspect hole maps, packages and strokes without a screen"};
    app.require_subcommand(1);
    std::string data;
    app.add_option("--data", data, "folder or package to read resources from (default: the lab's own folder)");

    std::string map_file;
    auto* map = app.add_subcommand("map", "parse a hole map and report it, or its error code and why");
    map->add_option("FILE", map_file, "map file or resource name")->required();

    std::string package_file, member;
    auto* package = app.add_subcommand("package", "list a package's members, or find one by name");
    package->add_option("FILE", package_file, "package file")->required();
    package->add_option("NAME", member, "member to find");

    CLI11_PARSE(app, argc, argv);

    if (*package)
        return lab_package(package_file, member);
    std::string resource = lab_resource_name(map_file);
    if (!lab_use_data(data))
        return 2;
    if (*map)
        return lab_map(resource);
    return 2;
}
