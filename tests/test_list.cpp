#include <gtest/gtest.h>

#include "f_list.h"

namespace {

struct item : f_object_listable {
    int value = 0;
};

} // namespace

TEST(list, new_list_is_empty)
{
    f_list<item> list;
    EXPECT_EQ(list.first(), &list);
    EXPECT_EQ(list.last(), &list);
    EXPECT_EQ(list.count(), 0);
}

TEST(list, walk_that_removes_every_element_visits_each_once)
{
    item items[5];
    f_list<item> list;
    for (int i = 0; i < 5; ++i) {
        items[i].value = i;
        list.push_back(&items[i]);
    }
    int visited = 0;
    for (f_object_listable* e = list.first(); e != list.end();) {
        f_object_listable* n = list.next_of(e);
        EXPECT_EQ(f_list<item>::as_element(e)->value, visited);
        list.remove(f_list<item>::as_element(e));
        ++visited;
        e = n;
    }
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(list.count(), 0);
}

TEST(list, destroying_a_list_unlinks_its_elements)
{
    item a, b, c;
    {
        f_list<item> list;
        list.push_back(&a);
        list.push_back(&b);
        list.insert_before(&b, &c);
        EXPECT_EQ(list.next_of(&a), &c);
        EXPECT_EQ(list.count(), 3);
    }
    for (item* e : {&a, &b, &c}) {
        EXPECT_EQ(e->next, nullptr);
        EXPECT_EQ(e->previous, nullptr);
    }
    f_list<item> other;
    other.push_back(&a);
    other.remove(&a);
}
