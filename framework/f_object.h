#pragma once

// Root of every class of the program: objects are deleted through this virtual destructor.
class f_object {
public:
    virtual ~f_object() = default;
};
