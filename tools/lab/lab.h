#pragma once

#include <string>

// Makes a folder or a package the place where resource names are found, like the game's
// own folder. An empty source means the folder of the lab binary.
bool lab_use_data(const std::string& source);
// A file name given on the command line: an existing path made absolute (it must survive the
// change of directory), anything else kept as a resource name.
std::string lab_resource_name(const std::string& name);

int lab_map(const std::string& file);
int lab_package(const std::string& file, const std::string& name);
