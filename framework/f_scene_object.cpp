/*
 * Stores the object's name and hands it back by constant reference.
 */
#include "f_scene_object.h"

f_scene_object::~f_scene_object() = default;

const std::string& f_scene_object::name() const
{
    return name_;
}

void f_scene_object::set_name(const std::string& name)
{
    name_ = name;
}
