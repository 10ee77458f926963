#pragma once

#include "f_list.h"

// Screen rectangles waiting to be redrawn. A new rectangle is cut around the ones already
// listed, so the list never holds two that overlap and each pixel is redrawn once per frame.
class f_dirty_list : public f_object {
public:
    struct rectangle : f_object_listable {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    f_dirty_list() = default;
    ~f_dirty_list() override;

    // Adds the part of (x, y, width, height) that no listed rectangle holds yet; listed
    // rectangles that the new one covers are dropped in its favour.
    void add(int x, int y, int width, int height);
    bool empty() const { return list_.count() == 0; }
    // Unlinks the oldest rectangle and hands it to the caller, who deletes it; null when empty.
    rectangle* take_first();
    // Forgets every listed rectangle.
    void clear();
    const f_list<rectangle>& rectangles() const { return list_; }

private:
    f_list<rectangle> list_;
};
