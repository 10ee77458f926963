#pragma once

#include <string>

#include "f_object_listable.h"

// A named part of a scene: material, mesh, camera or light.
class f_scene_object : public f_object_listable {
public:
    ~f_scene_object() override;
    virtual const std::string& name() const;
    virtual void set_name(const std::string& name);

private:
    std::string name_;
};
