/*
 * Checks the intrusive list f_list, whose elements carry their own next and previous links. An
 * empty list reports itself as first and last. A walk can remove every element if it reads the
 * next link first. Destroying a list clears its elements' links. Each broken invariant ends the
 * process with the assertion report. Those fatal cases run through run_in_child so the parent
 * keeps going, and each one starts from three linked elements and two free ones.
 */
#include <gtest/gtest.h>

#include "child_process.h"
#include "f_list.h"

#include <string>

namespace {

// A minimal element whose value records its push order, so a walk can check the sequence it
// visits.
struct item : f_object_listable {
    int value = 0;
};

} // namespace

TEST(list, new_list_is_empty)
{
    f_list<item> list;
    // With no elements, first and last both point back at the list object itself, which acts as
    // the ring's sentinel.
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
        // The next link is read before remove, because remove detaches e from the ring and its
        // links can no longer be followed.
        f_object_listable* n = list.next_of(e);
        // value equals the visit count, so elements come out in push order 0, 1, 2, 3, 4.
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
        // c goes between a and b, so the order becomes a, c, b, as the next check confirms.
        list.insert_before(&b, &c);
        EXPECT_EQ(list.next_of(&a), &c);
        EXPECT_EQ(list.count(), 3);
    }
    // Once the list's scope has ended, every element that was in it has both links null.
    for (item* e : {&a, &b, &c}) {
        EXPECT_EQ(e->next, nullptr);
        EXPECT_EQ(e->previous, nullptr);
    }
    // Pushing a into a fresh list and removing it again shows the destructor left a in a state
    // another list accepts; a leftover link would trip push_back's check.
    f_list<item> other;
    other.push_back(&a);
    other.remove(&a);
}

namespace {

// The broken invariant ends the process with the assertion report naming the file of the check.
void expect_assertion(const child_outcome& outcome, const char* file)
{
    // The report goes to the error output while the child still exits with status 0, so the text
    // is what tells a broken invariant apart.
    EXPECT_TRUE(outcome.exited_with(0)) << "status " << outcome.status;
    EXPECT_EQ(outcome.error_output.rfind("Brindlemoor error report: Assertion failed in Brindlemoor version 1.5.1.", 0), 0u)
        << outcome.error_output;
    // The module line names only the file of the failed check, which separates checks in f_list.h
    // from the one in f_object_listable.cpp.
    EXPECT_NE(outcome.error_output.find(std::string("\r\nModule:\t") + file + "\r\nLine:\t"), std::string::npos)
        << outcome.error_output;
    EXPECT_NE(outcome.error_output.find("\r\n\r\nStack trace:\r\n00: "), std::string::npos) << outcome.error_output;
}

} // namespace

TEST(list, broken_invariants_end_in_the_assertion_report)
{
    struct {
        const char* what;
        const char* file;
        // body breaks one rule using the shared list and items; items 0 to 2 are linked, items 3
        // and 4 are free.
        void (*body)(f_list<item>& list, item* items);
    } cases[] = {
        {"push_back of an element already in this list", "f_list.h",
         [](f_list<item>& list, item* items) { list.push_back(&items[1]); }},
        {"push_back of an element of another list", "f_list.h",
         [](f_list<item>&, item* items) {
             f_list<item> other;
             other.push_back(&items[0]);
         }},
        {"push_back of an element with only a previous link", "f_list.h",
         [](f_list<item>& list, item* items) {
             // Setting a single link is enough for push_back to refuse the element, not only when
             // both are set.
             items[3].previous = &items[0];
             list.push_back(&items[3]);
         }},
        {"insert_before of a linked element", "f_list.h",
         [](f_list<item>& list, item* items) { list.insert_before(&items[0], &items[2]); }},
        {"insert_before an unlinked position", "f_list.h",
         [](f_list<item>& list, item* items) { list.insert_before(&items[3], &items[4]); }},
        {"remove of an unlinked element", "f_list.h",
         [](f_list<item>& list, item* items) { list.remove(&items[3]); }},
        {"remove with a corrupted back link", "f_list.h",
         [](f_list<item>& list, item* items) {
             // items[2] no longer points back at items[1], so removing items[1] meets a neighbour
             // whose back link disagrees.
             items[2].previous = &items[0];
             list.remove(&items[1]);
         }},
        {"remove of the element before a corrupted forward link", "f_list.h",
         [](f_list<item>& list, item* items) {
             items[0].next = &items[2];
             list.remove(&items[1]);
         }},
        {"next_of a node that points to itself", "f_list.h",
         [](f_list<item>& list, item* items) {
             items[1].next = &items[1];
             list.next_of(&items[1]);
         }},
        {"previous_of a node that points to itself", "f_list.h",
         [](f_list<item>& list, item* items) {
             items[1].previous = &items[1];
             list.previous_of(&items[1]);
         }},
        {"push_back while the first element's back link is corrupted", "f_list.h",
         [](f_list<item>& list, item* items) {
             items[0].previous = &items[2];
             list.push_back(&items[3]);
         }},
        {"destroying a list whose links are corrupted", "f_list.h",
         [](f_list<item>&, item* items) {
             // The list is allocated on the heap so that delete runs its destructor inside the
             // body, where it meets the self-pointing back link of items[4].
             auto* other = new f_list<item>;
             other->push_back(&items[3]);
             other->push_back(&items[4]);
             items[4].previous = &items[4];
             delete other;
         }},
        {"deleting an element that is still linked", "f_object_listable.cpp",
         [](f_list<item>& list, item*) {
             // A still-linked element trips the check in its own destructor, which is why this
             // case names f_object_listable.cpp rather than f_list.h.
             auto* e = new item;
             list.push_back(e);
             delete e;
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_assertion(run_in_child([&] {
                             // Three linked elements and two free ones.
                             static item items[5];
                             static f_list<item> list;
                             for (int i = 0; i < 3; ++i)
                                 list.push_back(&items[i]);
                             c.body(list, items);
                         }),
                         c.file);
    }
}
