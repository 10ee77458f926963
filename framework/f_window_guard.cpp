/*
 * Keeps every live guard in a chain through outer_, newest first, so a window's destructor reaches
 * each guard pointing at it and either nulls it or moves it to the next sibling.
 */
#include "f_window_guard.h"

#include "f_message.h"
#include "f_window.h"

f_window_guard* f_window_guard::innermost_ = nullptr;

f_window_guard::f_window_guard(f_window* window, int kind) : window_(window), kind_(kind), outer_(innermost_)
{
    innermost_ = this;
}

f_window_guard::~f_window_guard()
{
    // Guards must end in reverse order of creation, or the chain would lose live guards or keep a
    // dead one.
    F_ASSERT(innermost_ == this);
    innermost_ = outer_;
}

void f_window_guard::window_deleted(f_window* window)
{
    // The window is still linked among its siblings here.
    for (f_window_guard* g = innermost_; g != nullptr; g = g->outer_) {
        if (g->window_ == window)
            g->window_ = g->kind_ == walking ? sibling_below(window) : nullptr;
    }
}

f_window* f_window_guard::sibling_below(const f_window* window)
{
    const f_window* parent = window->parent();
    if (parent == nullptr)
        return nullptr;
    const f_list<f_window>& siblings = parent->children();
    // The previous element in the parent's list is the sibling below; end() means there is none.
    f_object_listable* below = siblings.previous_of(window);
    return below == siblings.end() ? nullptr : f_list<f_window>::as_element(below);
}
