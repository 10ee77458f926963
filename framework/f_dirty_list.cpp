#include "f_dirty_list.h"

#include <algorithm>

namespace {

// Edges that only touch do not count as an overlap.
bool overlaps(const f_dirty_list::rectangle& r, int x, int y, int w, int h)
{
    return x < r.x + r.width && r.x < x + w && y < r.y + r.height && r.y < y + h;
}

} // namespace

f_dirty_list::~f_dirty_list()
{
    clear();
}

void f_dirty_list::add(int x, int y, int w, int h)
{
    for (;;) {
        if (w <= 0 || h <= 0)
            return;
        rectangle* hit = nullptr;
        for (f_object_listable* e = list_.first(); e != list_.end(); e = list_.next_of(e)) {
            rectangle* r = f_list<rectangle>::as_element(e);
            if (overlaps(*r, x, y, w, h)) {
                hit = r;
                break;
            }
        }
        if (hit == nullptr) {
            rectangle* r = new rectangle;
            r->x = x;
            r->y = y;
            r->width = w;
            r->height = h;
            list_.push_back(r);
            return;
        }
        int left = hit->x, top = hit->y, right = hit->x + hit->width, bottom = hit->y + hit->height;
        if (x >= left && y >= top && x + w <= right && y + h <= bottom)
            return;
        if (x <= left && y <= top && x + w >= right && y + h >= bottom) {
            list_.remove(hit);
            delete hit;
            continue;
        }
        // Cut the new rectangle around the listed one: the band above, then the pieces
        // beside it in the rows both share, then go on with the band below.
        int shared_top = std::max(y, top);
        int shared_bottom = std::min(y + h, bottom);
        if (y < top)
            add(x, y, w, top - y);
        if (x < left)
            add(x, shared_top, left - x, shared_bottom - shared_top);
        if (x + w > right)
            add(right, shared_top, x + w - right, shared_bottom - shared_top);
        if (y + h <= bottom)
            return;
        h = y + h - bottom;
        y = bottom;
    }
}

f_dirty_list::rectangle* f_dirty_list::take_first()
{
    rectangle* r = list_.first_element();
    if (r != nullptr)
        list_.remove(r);
    return r;
}

void f_dirty_list::clear()
{
    while (rectangle* r = take_first())
        delete r;
}
