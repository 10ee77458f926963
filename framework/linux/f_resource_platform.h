#pragma once

#include "f_object_listable.h"

// Result codes of file, image, font and map operations.
enum f_result : int {
    result_ok = 0,
    result_wrong_state = 100,
    result_not_readable = 101,
    result_unsupported = 102,
    result_out_of_memory = 103,
    result_not_found = 104,
    result_io_failure = 106,
    result_damaged = 107,
};

constexpr int resource_mode_read = 1000;

// A read-only file: a loose file, or a view of a package member that shares the
// package's file position.
class f_resource_platform : public f_object_listable {
public:
    f_resource_platform() = default;
    ~f_resource_platform() override;

    // 100 here: an ordinary file is not a provider.
    virtual int find_member(const char* name, f_resource_platform* target);

    int open(const char* name, int mode);
    int close();
    int read(void* buffer, int count);
    // origin 0 from the start, 1 from the current position, 2 from the end.
    int seek(int origin, int offset);
    int tell(int* position);
    // The length in bytes (the position at the end), leaving the position at the start;
    // -1 when the file is not open.
    int size();
    // Makes this closed file a view of size bytes of package, from its current position. Reads
    // end at the view's end; a view of 0 bytes is empty.
    int open_window(f_resource_platform* package, int size);

    bool is_open() const { return mode_ != 0; }

private:
    int handle_ = -1;
    int mode_ = 0;
    // A loose file has no window: it reaches up to the end of the underlying file.
    static constexpr int no_window = -1;

    long long base_offset_ = 0;
    int window_size_ = no_window;
};
