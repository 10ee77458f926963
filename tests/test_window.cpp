/*
 * Exercises f_window through the toolkit_test fixture, whose send feeds one event into the window
 * tree and whose seen records each delivery with its window, type, coordinates and data. Pointer
 * tests check hit testing in child coordinates, hover, capture and focus. Animation tests step
 * moves and fades with tick, a plain call being one frame (a 100 ms move takes five), and check
 * running_animations, the single event_app with data 1 posted at each end, and the input gate
 * while windows move. Further tests check dirty rectangles from setters and deletions, and windows
 * deleted by callbacks mid-event.
 */
#include "toolkit_fixture.h"

#include "f_dirty_list.h"

using window_events = toolkit_test;
using window_animation = toolkit_test;
using window_tree = toolkit_test;

// b is added after a and wins where they overlap; (60,60) minus b's origin (50,50) gives (10,10),
// and inner's origin lies at (80,80) on screen, so (85,82) arrives as (5,2).
TEST_F(window_events, pointer_events_go_to_the_topmost_window_in_its_own_coordinates)
{
    f_window* a = child(root, 0, 0, 100, 100);
    f_window* b = child(root, 50, 50, 100, 60);
    f_window* inner = child(b, 30, 30, 20, 20);

    send(event_button_down, 60, 60);
    ASSERT_EQ(seen.size(), 2u); // the press, then the focus offer
    EXPECT_EQ(seen[0].window, b);
    EXPECT_EQ(seen[0].x, 10);
    EXPECT_EQ(seen[0].y, 10);
    // The window that takes the press also takes the capture until the release.
    EXPECT_EQ(f_window::capture_window(), b);
    send(event_button_up, 60, 60);

    seen.clear();
    send(event_button_down, 85, 82);
    EXPECT_EQ(seen[0].window, inner);
    EXPECT_EQ(seen[0].x, 5);
    EXPECT_EQ(seen[0].y, 2);
    send(event_button_up, 85, 82);

    seen.clear();
    send(event_button_down, 10, 10);
    EXPECT_EQ(seen[0].window, a);

    // A disabled window lets the pointer through to the one beneath.
    send(event_button_up, 10, 10);
    // With b disabled the press at (60,60) falls through to a, the next window below that contains
    // it.
    b->set_state(state_disabled);
    inner->set_state(state_disabled);
    seen.clear();
    send(event_button_down, 60, 60);
    EXPECT_EQ(seen[0].window, a);
    send(event_button_up, 60, 60);

    // So does an invisible one (transparency 256), and the right and bottom edges are outside.
    a->set_transparency(256);
    seen.clear();
    send(event_button_down, 10, 10);
    EXPECT_EQ(seen[0].window, root);
    send(event_button_up, 10, 10);
    a->set_transparency(0);
    seen.clear();
    // x = 100 is a's right edge (0 + 100), outside it, so the press reaches the root, which then
    // holds the capture.
    send(event_button_down, 100, 5);
    EXPECT_EQ(seen[0].window, root);
    EXPECT_EQ(f_window::capture_window(), root);
}

// parent covers under entirely, yet with parent hidden the press at (20,20) reaches under, and
// inner, though not hidden itself, counts as not shown.
TEST_F(window_events, windows_inside_a_hidden_parent_are_neither_hit_nor_invalidated)
{
    f_window* under = child(root, 0, 0, 80, 80);
    f_window* parent = child(root, 0, 0, 80, 80);
    f_window* inner = child(parent, 10, 10, 30, 30);
    tick();
    parent->set_visible(false);
    tick();

    seen.clear();
    send(event_button_down, 20, 20);
    EXPECT_EQ(seen[0].window, under);
    EXPECT_FALSE(inner->is_shown());
    // The tick empties the dirty list, so the check below sees only what the invalidate and the
    // state change add: nothing, as inner is not shown.
    tick();

    inner->invalidate(0, 0, 30, 30);
    inner->set_state(state_hover);
    EXPECT_TRUE(f_window::dirty_rectangles().empty());
}

TEST_F(window_events, capture_holds_the_pointer_until_the_release_wherever_it_happens)
{
    f_window* a = child(root, 0, 0, 50, 50);
    f_window* b = child(root, 60, 0, 50, 50);

    // The move first makes a the hover window, so the press can mark it pressed.
    send(event_pointer_move, 10, 10);
    send(event_button_down, 10, 10);
    EXPECT_EQ(a->state(), state_pressed);
    EXPECT_EQ(f_window::capture_window(), a);

    // Moving off: B is not given the move; A, the hover window, is told that the pointer left.
    seen.clear();
    // While a holds the capture the move is not given to b, and the hover is cleared rather than
    // passed to b.
    send(event_pointer_move, 70, 10);
    EXPECT_TRUE(types_seen_by(b).empty());
    EXPECT_EQ(types_seen_by(a), std::vector<int>{event_pointer_leave});
    EXPECT_EQ(a->state(), state_normal);
    EXPECT_EQ(f_window::hover_window(), nullptr);

    // Back over A while it holds the capture: pressed again.
    send(event_pointer_move, 20, 20);
    // The capture window regains the pressed state when the pointer comes back over it.
    EXPECT_EQ(a->state(), state_pressed);
    send(event_pointer_move, 70, 10);

    // The release outside ends the capture; A never sees it.
    seen.clear();
    // The release at (70,10) is over b, yet a, the capture holder, is not sent it and drops back
    // to normal.
    send(event_button_up, 70, 10);
    EXPECT_EQ(f_window::capture_window(), nullptr);
    EXPECT_TRUE(types_seen_by(a).empty());
    EXPECT_EQ(a->state(), state_normal);

    // Now moves reach B again.
    seen.clear();
    send(event_pointer_move, 75, 10);
    EXPECT_EQ(types_seen_by(b), std::vector<int>{event_pointer_move});
    EXPECT_EQ(f_window::hover_window(), b);
}

TEST_F(window_events, hover_moves_with_the_pointer_and_the_window_left_hears_of_it)
{
    f_window* a = child(root, 0, 0, 50, 50);
    f_window* b = child(root, 60, 0, 50, 50);

    send(event_pointer_move, 10, 10);
    EXPECT_EQ(f_window::hover_window(), a);
    EXPECT_EQ(a->state(), state_hover);

    // Further moves inside the same window change nothing.
    seen.clear();
    send(event_pointer_move, 12, 10);
    EXPECT_EQ(a->state(), state_hover);
    EXPECT_EQ(types_seen_by(a), std::vector<int>{event_pointer_move});

    seen.clear();
    // Leaving a for b: a is sent only event_pointer_leave and returns to normal, and b becomes the
    // hover window in state_hover.
    send(event_pointer_move, 70, 10);
    EXPECT_EQ(types_seen_by(a), std::vector<int>{event_pointer_leave});
    EXPECT_EQ(a->state(), state_normal);
    EXPECT_EQ(f_window::hover_window(), b);
    EXPECT_EQ(b->state(), state_hover);
    // The leave event carries no position.
    for (auto& s : seen)
        if (s.type == event_pointer_leave) {
            EXPECT_EQ(s.x, 0);
            EXPECT_EQ(s.y, 0);
            EXPECT_EQ(s.data, 0);
        }

    // The root (enabled) takes moves that no child takes.
    seen.clear();
    // (150,100) lies outside a and b but inside the root, so b gets the leave and the root becomes
    // the hover window.
    send(event_pointer_move, 150, 100);
    EXPECT_EQ(types_seen_by(b), std::vector<int>{event_pointer_leave});
    EXPECT_EQ(f_window::hover_window(), root);

    // With the root disabled an unclaimed move only ends the hover.
    send(event_pointer_move, 70, 10);
    // The move to (70,10) first makes b the hover window again, so the leave below comes from it.
    root->set_state(state_disabled);
    seen.clear();
    send(event_pointer_move, 150, 100);
    EXPECT_EQ(types_seen_by(b), std::vector<int>{event_pointer_leave});
    EXPECT_EQ(f_window::hover_window(), nullptr);
}

TEST_F(window_events, focus_is_offered_on_a_press_and_moves_only_when_accepted)
{
    f_window* taker = child(root, 0, 0, 50, 50);
    f_window* refuser = child(root, 60, 0, 50, 50);
    f_window* other = child(root, 0, 60, 50, 50);
    // taker and other are listed as accepting; refuser is not, and a press offers the focus to
    // whichever window it hits.
    accepting_focus = {taker, other};
    EXPECT_EQ(f_window::focus_window(), root);

    send(event_button_down, 70, 10);
    send(event_button_up, 70, 10);
    // Index 1 follows the press at index 0: the offer is made and refused, so the focus stays on
    // the root, which is not told it lost it.
    EXPECT_EQ(types_seen_by(refuser)[1], event_focus_offered);
    EXPECT_EQ(f_window::focus_window(), root);
    EXPECT_TRUE(types_seen_by(root).empty() || types_seen_by(root)[0] != event_focus_lost);

    seen.clear();
    send(event_button_down, 10, 10);
    send(event_button_up, 10, 10);
    EXPECT_EQ(types_seen_by(taker), (std::vector<int>{event_button_down, event_focus_offered, event_button_up}));
    // Accepting moves the focus, and the root hears event_focus_lost.
    EXPECT_EQ(types_seen_by(root)[0], event_focus_lost);
    EXPECT_EQ(f_window::focus_window(), taker);

    // The focus window is not offered the focus again.
    seen.clear();
    send(event_button_down, 10, 10);
    send(event_button_up, 10, 10);
    EXPECT_EQ(types_seen_by(taker), (std::vector<int>{event_button_down, event_button_up}));

    // Keys and characters reach the focus window wherever the pointer is, with x = y = 0.
    seen.clear();
    // The key events are sent at (-1,-1) but arrive at (0,0).
    send(event_key_down, -1, -1, key_left);
    send(event_character, 0, 0, 'q');
    send(event_key_up, -1, -1, key_left);
    ASSERT_EQ(seen.size(), 3u);
    for (auto& s : seen) {
        EXPECT_EQ(s.window, taker);
        EXPECT_EQ(s.x, 0);
        EXPECT_EQ(s.y, 0);
    }
    EXPECT_EQ(seen[1].data, 'q');

    seen.clear();
    // request_focus goes through the same offer: the refuser's request changes nothing, other's is
    // accepted and taker is told it lost the focus.
    refuser->request_focus();
    EXPECT_EQ(f_window::focus_window(), taker);
    other->request_focus();
    EXPECT_EQ(types_seen_by(taker), std::vector<int>{event_focus_lost});
    EXPECT_EQ(f_window::focus_window(), other);

    // Deleting the focus window hands the focus back to the root.
    delete other;
    EXPECT_EQ(f_window::focus_window(), root);
}

TEST_F(window_events, close_is_allowed_exactly_when_the_callbacks_leave_the_result_true)
{
    // send returns the close vote: true with no callback objecting, false once a root callback
    // returns false for event_close.
    EXPECT_TRUE(send(event_close));
    root->set_callback([](f_window*, int type, int, int, int) { return type != event_close; });
    EXPECT_FALSE(send(event_close));
}

TEST_F(window_events, commands_visit_every_window_including_hidden_ones)
{
    f_window* a = child(root, 0, 0, 50, 50);
    f_window* hidden = child(a, 0, 0, 10, 10);
    hidden->set_visible(false);
    // hidden lies inside a and is itself hidden, yet the command reaches it, a and the root once
    // each.
    send(event_command, -1, -1, 42);
    EXPECT_EQ(types_seen_by(hidden), std::vector<int>{event_command});
    EXPECT_EQ(types_seen_by(a), std::vector<int>{event_command});
    EXPECT_EQ(types_seen_by(root), std::vector<int>{event_command});
}

TEST_F(window_animation, a_move_of_100_ms_ends_after_five_frames)
{
    f_window* w = child(root, 0, 0, 10, 10);
    // From (0,0) to (100,50) with no delay over 100 ms: five frames, each adding 20 to x and 10 to
    // y.
    w->start_move(0, 0, 100, 50, 0, 100);
    EXPECT_EQ(f_window::running_animations(), 1);
    int expected_x[] = {20, 40, 60, 80, 100};
    for (int x : expected_x) {
        tick();
        EXPECT_EQ(w->x(), x);
        EXPECT_EQ(w->y(), x / 2);
    }
    EXPECT_EQ(f_window::running_animations(), 0);
    // Exactly one event_app with data 1 is posted when the move ends, and further ticks leave the
    // window where it stopped.
    auto posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, event_app);
    EXPECT_EQ(posted[0].data, 1);
    tick();
    EXPECT_EQ(w->x(), 100);
}

TEST_F(window_animation, steps_count_short_gaps_as_one_frame_and_long_stalls_in_full)
{
    f_window* w = child(root, 0, 0, 10, 10);
    // 200 pixels in 200 ms is one pixel per ms, so x is the time counted so far: 20, then 40 as
    // the 60 ms gap counts as 20, then 120 as the 80 ms gap counts in full, then held at 200 where
    // the move ends.
    w->start_move(0, 0, 200, 0, 0, 200);
    tick(20);
    EXPECT_EQ(w->x(), 20);
    tick(60); // three ticks at once still advance by one frame
    EXPECT_EQ(w->x(), 40);
    tick(80); // four ticks or more advance by their full time
    EXPECT_EQ(w->x(), 120);
    tick(1000);
    EXPECT_EQ(w->x(), 200);
    EXPECT_EQ(f_window::running_animations(), 0);
}

TEST_F(window_animation, a_delayed_fade_waits_then_fades_and_rounds_times_up_to_frames)
{
    f_window* w = child(root, 0, 0, 10, 10);
    // A delay of 30 ms is two frames; 90 ms of fading are five.
    w->start_fade(0, 200, 30, 90);
    tick();
    tick();
    EXPECT_EQ(w->transparency(), 0);
    // 90 ms rounds up to five frames of 20 ms, so the transparency rises by 200 / 5 = 40 per
    // frame.
    int expected[] = {40, 80, 120, 160, 200};
    for (int t : expected) {
        EXPECT_EQ(f_window::running_animations(), 1);
        tick();
        EXPECT_EQ(w->transparency(), t);
    }
    EXPECT_EQ(f_window::running_animations(), 0);
    EXPECT_EQ(take_posted().size(), 1u);
}

TEST_F(window_animation, input_is_dropped_while_windows_move_and_flows_again_afterwards)
{
    f_window* target = child(root, 100, 0, 40, 40);
    f_window* moving = child(root, 0, 0, 40, 40);
    send(event_pointer_move, 110, 10);
    EXPECT_EQ(f_window::hover_window(), target);

    // While moving runs, the pointer move, press, key, character, command and focus offer below
    // are all dropped.
    moving->start_move(0, 0, 100, 0, 0, 100);
    seen.clear();
    send(event_pointer_move, 105, 5);
    send(event_button_down, 105, 5);
    send(event_key_down, -1, -1, key_enter);
    send(event_character, 0, 0, 'a');
    send(event_command, -1, -1, 5);
    send(event_focus_offered);
    EXPECT_TRUE(seen.empty());

    // The pointer leaving the picture still ends the hover, and reaches only the hover window.
    send(event_pointer_leave, 0, 0, -1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(types_seen_by(target), std::vector<int>{event_pointer_leave});
    EXPECT_EQ(f_window::hover_window(), nullptr);
    seen.clear();

    // The listed types pass.
    for (int type : {event_button_up, event_app, event_activated, event_deactivated, event_close,
                     event_destroyed, event_surfaces_recreated, event_focus_lost})
        send(type, 105, 5, 0);
    // Each of the eight passing types reaches the root once.
    EXPECT_EQ(types_seen_by(root).size(), 8u);

    // The pointer left and came back during the move: its last position is still recorded.
    send(event_pointer_move, 115, 15);
    seen.clear();
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(moving->x(), 100);
    EXPECT_EQ(f_window::running_animations(), 0);
    auto posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, event_app);
    EXPECT_EQ(posted[0].data, 1);
    // The hover refresh: the window that moved under the pointer now has it.
    ASSERT_FALSE(types_seen_by(moving).empty());
    EXPECT_EQ(types_seen_by(moving).back(), event_pointer_move);
    EXPECT_EQ(f_window::hover_window(), moving);
    EXPECT_EQ(moving->state(), state_hover);

    seen.clear();
    // With no animation left, commands flow again.
    send(event_command, -1, -1, 5);
    EXPECT_FALSE(types_seen_by(root).empty());
}

TEST_F(window_animation, input_off_drops_input_and_suppresses_the_hover_refresh)
{
    f_window* w = child(root, 0, 0, 40, 40);
    // The pointer rests at (60,10), outside w.
    send(event_pointer_move, 60, 10);
    f_window::set_input_enabled(false);
    seen.clear();
    send(event_button_down, 10, 10);
    EXPECT_TRUE(seen.empty());
    // One 20 ms frame takes w to x 50, width 40, under the pointer at (60,10); with input off no
    // hover refresh is sent, though the end event is still posted.
    w->start_move(0, 0, 50, 0, 0, 20);
    tick();
    EXPECT_EQ(take_posted().size(), 1u);
    EXPECT_TRUE(seen.empty());
    f_window::set_input_enabled(true);
    // Input on again: the press at (60,10) now reaches w at its new place.
    send(event_button_down, 60, 10);
    EXPECT_EQ(types_seen_by(w)[0], event_button_down);
}

TEST_F(window_animation, a_move_restarted_before_its_end_counts_once)
{
    f_window* w = child(root, 0, 0, 10, 10);
    w->start_move(0, 0, 100, 0, 0, 100);
    tick();
    tick();
    EXPECT_EQ(w->x(), 40);
    // After two frames x is 40; the new move from (40,0) to (40,100) replaces the old one, still
    // counted as one, and runs its own full 100 ms, so four frames leave it running with nothing
    // posted and the fifth ends it with a single post.
    w->start_move(40, 0, 40, 100, 0, 100);
    EXPECT_EQ(f_window::running_animations(), 1);
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ(f_window::running_animations(), 1);
    EXPECT_TRUE(take_posted().empty());
    tick();
    EXPECT_EQ(w->x(), 40);
    EXPECT_EQ(w->y(), 100);
    EXPECT_EQ(f_window::running_animations(), 0);
    EXPECT_EQ(take_posted().size(), 1u);
}

TEST_F(window_animation, deleting_an_animating_window_keeps_the_count_of_the_others)
{
    f_window* doomed = child(root, 0, 0, 10, 10);
    f_window* parent = child(root, 0, 0, 50, 50);
    f_window* inner = child(parent, 0, 0, 10, 10);
    f_window* survivor = child(root, 0, 50, 10, 10);
    // doomed runs a move and a fade, inner a fade and survivor a move: four animations.
    doomed->start_move(0, 0, 100, 0, 0, 200);
    doomed->start_fade(0, 256, 0, 200);
    inner->start_fade(0, 100, 0, 200);
    survivor->start_move(0, 50, 0, 100, 0, 100);
    EXPECT_EQ(f_window::running_animations(), 4);
    tick();

    // Deleting doomed removes its two, deleting parent removes inner's fade with inner, leaving
    // survivor's.
    delete doomed;
    delete parent; // its child's fade goes with it
    EXPECT_EQ(f_window::running_animations(), 1);
    // survivor's 100 ms move had one frame before the deletions, so three more leave it running
    // and the fifth ends it.
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(take_posted().empty());
    tick();
    EXPECT_EQ(survivor->y(), 100);
    EXPECT_EQ(f_window::running_animations(), 0);
    EXPECT_EQ(take_posted().size(), 1u);
    for (int i = 0; i < 10; ++i)
        tick(); // no step of a deleted window runs

    // Deleting the only animating window opens the input gate at once.
    survivor->start_move(0, 100, 0, 0, 0, 1000);
    delete survivor;
    EXPECT_EQ(f_window::running_animations(), 0);
    seen.clear();
    send(event_button_down, 150, 110);
    EXPECT_EQ(types_seen_by(root)[0], event_button_down);
}

TEST_F(window_tree, deleting_a_window_clears_hover_and_capture_and_repaints_its_area)
{
    f_window* a = child(root, 10, 10, 30, 30);
    // a covers (10,10) to (40,40); the tick flushes its first paint so presented holds only what
    // the deletion adds.
    tick();
    display->presented.clear();
    send(event_pointer_move, 20, 20);
    send(event_button_down, 20, 20);
    EXPECT_EQ(f_window::hover_window(), a);
    EXPECT_EQ(f_window::capture_window(), a);
    tick();
    display->presented.clear();
    // Deleting the hover and capture window clears both, and the next tick presents its old area,
    // x 10 and width 30.
    delete a;
    EXPECT_EQ(f_window::hover_window(), nullptr);
    EXPECT_EQ(f_window::capture_window(), nullptr);
    tick();
    ASSERT_EQ(display->presented.size(), 1u);
    EXPECT_EQ(display->presented[0].x, 10);
    EXPECT_EQ(display->presented[0].width, 30);
}

TEST_F(window_tree, setters_repaint_only_when_the_picture_can_change)
{
    f_window* w = child(root, 0, 0, 20, 20);
    // Invalidation is limited to the update rectangle, so each repaint is expected at x 2 with
    // height 5.
    w->set_update_rect(2, 3, 4, 5);
    tick();
    // Number of dirty rectangles waiting; each tick below flushes them, so every step is judged
    // alone.
    auto pending = [] { return f_window::dirty_rectangles().rectangles().count(); };
    // Each step pairs a setter call with whether it must add a dirty rectangle. The table expects
    // the fade colour to repaint only in mode 0 with non-zero transparency, mode_keyed to ignore
    // transparency, fade colour and alpha map, mode_alpha_mapped to repaint on a new alpha map,
    // and an unchanged state or transparency never to repaint.
    struct step {
        const char* what;
        void (*apply)(f_window*);
        bool repaints;
    } steps[] = {
        {"same state", [](f_window* w) { w->set_state(state_normal); }, false},
        {"new state", [](f_window* w) { w->set_state(state_hover); }, true},
        {"fade colour in mode 0 at 0", [](f_window* w) { w->set_fade_colour(0x123456); }, false},
        {"transparency in mode 0", [](f_window* w) { w->set_transparency(10); }, true},
        {"fade colour in mode 0 at 10", [](f_window* w) { w->set_fade_colour(0x654321); }, true},
        {"mode 1", [](f_window* w) { w->set_mode(mode_keyed); }, true},
        {"transparency in mode 1", [](f_window* w) { w->set_transparency(20); }, false},
        {"fade colour in mode 1", [](f_window* w) { w->set_fade_colour(0x111111); }, false},
        {"alpha map in mode 1", [](f_window* w) { w->set_alpha_map(nullptr); }, false},
        {"mode 3", [](f_window* w) { w->set_mode(mode_alpha_mapped); }, true},
        {"alpha map in mode 3", [](f_window* w) { w->set_alpha_map(nullptr); }, true},
        {"same transparency", [](f_window* w) { w->set_transparency(20); }, false},
    };
    for (auto& s : steps) {
        s.apply(w);
        EXPECT_EQ(pending() > 0, s.repaints) << s.what;
        if (pending() > 0) {
            auto* r = f_window::dirty_rectangles().rectangles().first_element();
            EXPECT_EQ(r->x, 2) << s.what;
            EXPECT_EQ(r->height, 5) << s.what;
        }
        tick();
    }
}

TEST_F(window_tree, geometry_changes_repaint_the_old_and_the_new_area)
{
    f_window* w = child(root, 0, 0, 20, 20);
    tick();
    // Moving from (0,0,20,20) to (100,50,10,10) adds the old area first, then the new one.
    w->set_geometry(100, 50, 10, 10);
    const auto& rects = f_window::dirty_rectangles().rectangles();
    ASSERT_EQ(rects.count(), 2);
    auto* first = rects.first_element();
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->width, 20);
    auto* second = f_list<f_dirty_list::rectangle>::as_element(rects.next_of(first));
    EXPECT_EQ(second->x, 100);
    EXPECT_EQ(second->y, 50);
    EXPECT_EQ(second->width, 10);
    tick();

    // The update rectangle follows the size while it is the whole window.
    w->set_state(state_hover);
    // No update rectangle was set, so after the resize the repaint for the state change is 10
    // wide.
    EXPECT_EQ(rects.first_element()->width, 10);
    tick();

    // A window off the screen adds nothing; one partly off adds its visible part.
    w->set_geometry(-50, -50, 10, 10);
    // Each tick flushes the geometry change's own repaints before the invalidate is checked.
    tick();
    w->invalidate(0, 0, 10, 10);
    EXPECT_TRUE(f_window::dirty_rectangles().empty());
    // At (150,115) only a 10 by 5 part stays visible, which places the screen's right and bottom
    // edges at 160 and 120.
    w->set_geometry(150, 115, 20, 20);
    tick();
    w->invalidate(0, 0, 20, 20);
    ASSERT_EQ(rects.count(), 1);
    EXPECT_EQ(rects.first_element()->width, 10);
    EXPECT_EQ(rects.first_element()->height, 5);
}

// Windows that callbacks delete while an event is on its way through the tree.
class window_deleted_in_a_callback : public toolkit_test {
protected:
    // When actor is sent an event of type, victim is deleted inside actor's callback; each rule
    // fires at most once.
    struct rule {
        f_window* actor;
        int type;
        f_window* victim;
    };
    static inline std::vector<rule> rules;

    // Records the event like watch, then deletes the victim of the first rule for it.
    static bool deleter(f_window* window, int type, int x, int y, int data)
    {
        // The delivery is recorded first, so it stays in seen even when the window deletes itself.
        bool result = watch(window, type, x, y, data);
        for (auto r = rules.begin(); r != rules.end(); ++r)
            if (r->actor == window && r->type == type) {
                f_window* victim = r->victim;
                // The rule is erased before the delete and the loop stops at once, so the erased
                // iterator is never advanced.
                rules.erase(r);
                delete victim;
                break;
            }
        return result;
    }

    f_window* deleting_child(f_window* parent, int x, int y, int w, int h)
    {
        f_window* c = child(parent, x, y, w, h);
        c->set_callback(&window_deleted_in_a_callback::deleter);
        return c;
    }

    void SetUp() override
    {
        toolkit_test::SetUp();
        rules.clear();
        // The root also records and applies rules, so it can act as a deleter.
        root->set_callback(&window_deleted_in_a_callback::deleter);
    }
};

TEST_F(window_deleted_in_a_callback, a_press_may_delete_its_own_window_or_the_whole_screen)
{
    f_window* screen = deleting_child(root, 0, 0, 100, 100);
    f_window* closer = deleting_child(screen, 10, 10, 20, 20);
    f_window* quitter = deleting_child(screen, 50, 10, 20, 20);
    accepting_focus = {closer, quitter};

    // closer deletes itself on its press: capture and hover are cleared and, though closer accepts
    // focus, the focus stays on the root and closer sees no offer.
    rules = {{closer, event_button_down, closer}};
    send(event_pointer_move, 15, 15);
    send(event_button_down, 15, 15);
    EXPECT_EQ(types_seen_by(closer), (std::vector<int>{event_pointer_move, event_button_down}));
    EXPECT_EQ(f_window::capture_window(), nullptr);
    EXPECT_EQ(f_window::hover_window(), nullptr);
    EXPECT_EQ(f_window::focus_window(), root);
    seen.clear();
    // The release at the same spot now hits screen, topmost there once closer is gone.
    send(event_button_up, 15, 15);
    EXPECT_EQ(types_seen_by(screen), std::vector<int>{event_button_up});

    // quitter deletes the screen holding it; the press ends with no child under the root, no
    // capture and the focus on the root, and the tick paints without the deleted windows.
    rules = {{quitter, event_button_down, screen}};
    seen.clear();
    send(event_button_down, 55, 15);
    EXPECT_EQ(types_seen_by(quitter), std::vector<int>{event_button_down});
    EXPECT_EQ(root->children().count(), 0);
    EXPECT_EQ(f_window::capture_window(), nullptr);
    EXPECT_EQ(f_window::focus_window(), root);
    send(event_button_up, 55, 15);
    tick();
}

TEST_F(window_deleted_in_a_callback, a_command_goes_on_to_the_windows_that_are_left)
{
    f_window* a = deleting_child(root, 0, 0, 10, 10);
    f_window* screen = deleting_child(root, 0, 0, 100, 100);
    f_window* lower = deleting_child(screen, 0, 0, 10, 10);
    f_window* middle = deleting_child(screen, 0, 0, 10, 10);
    f_window* upper = deleting_child(screen, 0, 0, 10, 10);

    // The window on top deletes the one just below it: the walk skips it and goes on.
    rules = {{upper, event_command, middle}};
    // upper, added last, is visited before middle and lower, so deleting middle from upper's
    // callback makes the walk skip it while every other window gets the command once.
    send(event_command, -1, -1, 7);
    EXPECT_TRUE(types_seen_by(middle).empty());
    for (f_window* w : {upper, lower, screen, a, root})
        EXPECT_EQ(types_seen_by(w), std::vector<int>{event_command});

    // A window that deletes its own screen: the walk resumes below the screen.
    rules = {{upper, event_command, screen}};
    seen.clear();
    // Deleting screen from upper's callback removes lower before its turn; a and the root still
    // get the command, and only a is left under the root.
    send(event_command, -1, -1, 8);
    EXPECT_EQ(types_seen_by(upper), std::vector<int>{event_command});
    EXPECT_TRUE(types_seen_by(lower).empty());
    EXPECT_EQ(types_seen_by(a), std::vector<int>{event_command});
    EXPECT_EQ(types_seen_by(root), std::vector<int>{event_command});
    EXPECT_EQ(root->children().count(), 1);
}

TEST_F(window_deleted_in_a_callback, hover_and_focus_never_point_at_a_deleted_window)
{
    f_window* a = deleting_child(root, 0, 0, 50, 50);
    f_window* b = deleting_child(root, 60, 0, 50, 50);
    accepting_focus = {a, b};

    // The window left deletes the one the pointer moved onto.
    send(event_pointer_move, 10, 10);
    rules = {{a, event_pointer_leave, b}};
    // The move to (70,10) first tells a it was left; a's callback deletes b, the window the
    // pointer moved onto, so the hover ends up empty.
    send(event_pointer_move, 70, 10);
    EXPECT_EQ(f_window::hover_window(), nullptr);
    EXPECT_EQ(a->state(), state_normal);
    // With b gone, the next move lands on the root.
    send(event_pointer_move, 75, 10);
    EXPECT_EQ(f_window::hover_window(), root);

    // The window losing the focus deletes the one taking it.
    b = deleting_child(root, 60, 0, 50, 50);
    accepting_focus = {a, b};
    // Pressing a offers it the focus; the root's focus_lost callback deletes a, so the focus stays
    // on the root and the capture a took is cleared.
    rules = {{root, event_focus_lost, a}};
    send(event_button_down, 10, 10);
    EXPECT_EQ(f_window::focus_window(), root);
    EXPECT_EQ(f_window::capture_window(), nullptr);
    send(event_button_up, 10, 10);
    // The new b still takes the focus in the usual way.
    send(event_button_down, 70, 10);
    send(event_button_up, 70, 10);
    EXPECT_EQ(f_window::focus_window(), b);
}
