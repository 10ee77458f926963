/*
 * An intrusive list template whose own f_object_listable links act as the sentinel, so an empty
 * list points at itself. An element is free when both its links are null: push_back and
 * insert_before require this, while remove and the destructor restore it. Each change re-checks
 * the links around it and count_, and any mismatch ends in assertion_failed. Elements are never
 * deleted here.
 */
#pragma once

#include "f_message.h"
#include "f_object_listable.h"

// Intrusive, circular, doubly linked list with the list object as its sentinel.
// It never allocates and never owns; every operation checks the links it touches.
template <class T>
class f_list : public f_object_listable {
public:
    f_list()
    {
        // Self-links make first() and last() equal end() on an empty list.
        next = this;
        previous = this;
    }

    // Unlinks every remaining element from the front, so each can join a list again; none is
    // destroyed.
    ~f_list() override
    {
        while (next != this) {
            f_object_listable* e = next;
            check_linked(e, __LINE__);
            unlink(e);
            check_sentinel(__LINE__);
            count_ -= 1;
        }
        // count_ must reach zero exactly when the ring is empty; otherwise the links were changed
        // outside these methods.
        if (count_ != 0)
            assertion_failed(__FILE__, __LINE__);
        // Leaves the sentinel's own links null, like a free element.
        next = nullptr;
        previous = nullptr;
    }

    // The first element, or the list itself when empty.
    f_object_listable* first() const { return next; }
    f_object_listable* last() const { return previous; }
    const f_object_listable* end() const { return this; }
    T* first_element() const { return next == this ? nullptr : static_cast<T*>(next); }
    int count() const { return count_; }

    void push_back(T* element)
    {
        f_object_listable* e = element;
        // A non-null link means the element is still in some list.
        if (e->next != nullptr)
            assertion_failed(__FILE__, __LINE__);
        if (e->previous != nullptr)
            assertion_failed(__FILE__, __LINE__);
        e->next = this;
        // Inserts between the old last element and the sentinel. On an empty list previous is the
        // sentinel itself, so both of the element's links end up pointing at the list.
        e->previous = previous;
        previous->next = e;
        previous = e;
        check_sentinel(__LINE__);
        count_ += 1;
    }

    // Passing the list itself as position appends, just as push_back does.
    void insert_before(f_object_listable* position, T* element)
    {
        f_object_listable* e = element;
        if (position->next == nullptr || position->previous == nullptr)
            assertion_failed(__FILE__, __LINE__);
        if (e->next != nullptr || e->previous != nullptr)
            assertion_failed(__FILE__, __LINE__);
        e->next = position;
        e->previous = position->previous;
        position->previous->next = e;
        position->previous = e;
        check_sentinel(__LINE__);
        count_ += 1;
    }

    void remove(T* element)
    {
        f_object_listable* e = element;
        check_linked(e, __LINE__);
        unlink(e);
        check_sentinel(__LINE__);
        count_ -= 1;
    }

    // One step forward; the result is the list itself at the end.
    f_object_listable* next_of(const f_object_listable* e) const
    {
        f_object_listable* n = e->next;
        // n == e is a self-link, which only an empty list's sentinel has, so stepping from end()
        // of an empty list also fails the assertion.
        if (n == e || n == nullptr || n->previous != e)
            assertion_failed(__FILE__, __LINE__);
        return n;
    }

    f_object_listable* previous_of(const f_object_listable* e) const
    {
        f_object_listable* p = e->previous;
        if (p == e || p == nullptr || p->next != e)
            assertion_failed(__FILE__, __LINE__);
        return p;
    }

    // An unchecked cast: the argument must be an element, never end().
    static T* as_element(f_object_listable* e) { return static_cast<T*>(e); }

private:
    void check_linked(const f_object_listable* e, int line) const
    {
        if (e->next == nullptr || e->previous == nullptr)
            assertion_failed(__FILE__, line);
        if (e->next->previous != e || e->previous->next != e)
            assertion_failed(__FILE__, line);
    }

    void unlink(f_object_listable* e)
    {
        // Checked again here because the destructor reaches unlink without remove's own check.
        if (e->next->previous != e || e->previous->next != e)
            assertion_failed(__FILE__, __LINE__);
        e->previous->next = e->next;
        e->next->previous = e->previous;
        // Nulling marks the element free, which push_back requires.
        e->next = nullptr;
        e->previous = nullptr;
    }

    void check_sentinel(int line) const
    {
        if (next->previous != this || previous->next != this)
            assertion_failed(__FILE__, line);
    }

    int count_ = 0;
};
