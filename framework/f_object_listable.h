#pragma once

#include "f_object.h"

// Carries the links that let an object sit in one f_list at a time.
class f_object_listable : public f_object {
public:
    f_object_listable() = default;
    f_object_listable(const f_object_listable&) = delete;
    f_object_listable& operator=(const f_object_listable&) = delete;
    ~f_object_listable() override;

    f_object_listable* next = nullptr;
    f_object_listable* previous = nullptr;
};
