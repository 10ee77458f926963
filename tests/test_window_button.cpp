/*
 * Tests a button window: the click message and the command it posts, releasing off it, losing
 * hover when the pointer leaves, the disabled and latching behaviour, which band of its five-band
 * face image it shows, where its label sits, and how image windows share pixels. The fixture loads
 * a font and writes a PNG of five coloured bands, then builds a keyed button on root with command
 * 42 and click message 7. Tests feed input through send and read what was posted through
 * take_posted. TearDown deletes root while the image and font still exist, then resets the click
 * message and drains posted events.
 */
#include "toolkit_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "f_font.h"
#include "f_image_png.h"
#include "f_window_button.h"
#include "f_window_image.h"
#include "f_window_text.h"
#include "png_writer.h"

namespace {

// Five faces of w x h stacked vertically, face k filled with colours[k], the top-left pixel
// magenta (the image's colour key).
std::string write_faces(int w, int h, const std::uint32_t* colours, const char* name = "toolkit_faces.png")
{
    // The picture holds raw RGB samples, three bytes per pixel, five bands high: for 60 x 24 faces
    // that is 60 * 120 * 3 = 21600 bytes.
    png_picture p;
    p.width = w;
    p.height = 5 * h;
    p.samples.resize(static_cast<std::size_t>(w * 5 * h * 3));
    for (int y = 0; y < 5 * h; ++y)
        for (int x = 0; x < w; ++x) {
            // y / h picks the band, so with h = 24 rows 0..23 get colours[0] and rows 24..47 get
            // colours[1]; only pixel (0,0) is magenta, so only band 0 has a keyed corner.
            std::uint32_t c = x == 0 && y == 0 ? 0xFF00FF : colours[y / h];
            std::uint8_t* s = &p.samples[static_cast<std::size_t>((y * w + x) * 3)];
            // Red goes in the first byte: 0x2040A0 is stored as 0x20, 0x40, 0xA0.
            s[0] = static_cast<std::uint8_t>(c >> 16);
            s[1] = static_cast<std::uint8_t>(c >> 8);
            s[2] = static_cast<std::uint8_t>(c);
        }
    // Test programs run in parallel: each writes its own file.
    std::string path = testing::TempDir() + std::to_string(getpid()) + "_" + name;
    std::string bytes = encode_png(p);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// An absolute system path; SetUp asserts that loading it returns 0.
const char* font_file = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";

} // namespace

class window_button : public toolkit_test {
protected:
    void SetUp() override
    {
        toolkit_test::SetUp();
        // Every click in the tests below is expected to post an event_app with data 7 before the
        // command; TearDown sets -1 back.
        f_window_button::set_click_message(7);
        font = new f_font(display);
        ASSERT_EQ(font->load(font_file), 0);
        ASSERT_EQ(font->set_pixel_size(14), 0);
        faces = new f_image_png(display);
        ASSERT_EQ(faces->load(write_faces(bw, bh, colours).c_str()), 0);
        // The button covers screen columns 20..79 and rows 30..53.
        button = new f_window_button(root, bx, by, bw, bh, mode_keyed, 0);
        button->set_image(faces);
        button->set_command(42);
        button->set_visible(true);
        // Drains whatever setup posted, so each test sees only the events its own input causes.
        take_posted();
    }

    void TearDown() override
    {
        // Deleting root first removes the button and any windows a test added to root, while faces
        // and font still exist.
        delete root;
        root = nullptr;
        delete faces;
        delete font;
        f_window_button::set_click_message(-1);
        take_posted();
        delete display;
        set_tick_source(nullptr);
    }

    void click(int x, int y)
    {
        // The move comes first so the button is hovered before the press; the point must lie
        // inside the button for the command to be posted.
        send(event_pointer_move, x, y);
        send(event_button_down, x, y);
        send(event_button_up, x, y);
    }

    // The face the button shows: which of the five bands lies inside its rectangle.
    int shown_face() const { return -button->face()->y() / bh; }

    // Band k of the face image shows colours[k]; the tests compare shown_face() with state values,
    // so each state value is also its band index, and band 4 is the latched face. shown_face reads
    // the face window's negative offset: y = -48 gives 48 / 24 = band 2.
    static constexpr std::uint32_t colours[5] = {0x202020, 0x2040A0, 0x40A040, 0xA04020, 0xC0C000};
    // (30,40) and (35,41) lie inside the button; (150,100) lies outside it.
    int bx = 20, by = 30, bw = 60, bh = 24;
    f_font* font = nullptr;
    f_image_png* faces = nullptr;
    f_window_button* button = nullptr;
};

TEST_F(window_button, a_click_posts_the_click_message_then_the_command)
{
    click(30, 40);
    auto posted = take_posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, event_app);
    EXPECT_EQ(posted[0].data, 7);
    EXPECT_EQ(posted[1].type, event_command);
    EXPECT_EQ(posted[1].data, 42);
    // After the release the pointer is still over the button, so it returns to hover, not normal.
    EXPECT_EQ(button->state(), state_hover);

    // Without a click message only the command is posted.
    f_window_button::set_click_message(-1);
    click(30, 40);
    posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, event_command);
}

TEST_F(window_button, releasing_off_the_button_posts_no_command)
{
    send(event_pointer_move, 30, 40);
    send(event_button_down, 30, 40);
    // Dragging off while the button is held drops it back to normal.
    send(event_pointer_move, 150, 100);
    EXPECT_EQ(button->state(), state_normal);
    send(event_button_up, 150, 100);
    auto posted = take_posted();
    // The click message is still posted when the release lands off the button; only the command is
    // held back.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, event_app);

    // Back on the button while holding: pressed again, and the release there counts.
    send(event_button_down, 30, 40);
    send(event_pointer_move, 150, 100);
    send(event_pointer_move, 35, 41);
    EXPECT_EQ(button->state(), state_pressed);
    send(event_button_up, 35, 41);
    posted = take_posted();
    // Posted in order: the click message, then the command.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].type, event_command);
}

TEST_F(window_button, the_hover_face_goes_when_the_pointer_leaves_the_game_window)
{
    // The second button, at columns 100..159, is never under the pointer; it checks that the leave
    // does not disturb another window.
    f_window_button* other = new f_window_button(root, 100, 30, bw, bh, mode_keyed, 0);
    other->set_image(faces);
    other->set_visible(true);
    send(event_pointer_move, 30, 40);
    EXPECT_EQ(shown_face(), state_hover);

    // The display reports the pointer gone (x = y = 0, data -1); no window lies under it.
    seen.clear();
    // With the watch callback set, types_seen_by shows that the button was sent exactly one
    // event_pointer_leave.
    button->set_callback(&toolkit_test::watch);
    send(event_pointer_leave, 0, 0, -1);
    EXPECT_EQ(button->state(), state_normal);
    EXPECT_EQ(shown_face(), state_normal);
    EXPECT_EQ(f_window::hover_window(), nullptr);
    EXPECT_EQ(types_seen_by(button), std::vector<int>{event_pointer_leave});
    EXPECT_EQ(other->state(), state_normal);

    // Also while a window moves: the gate holds input back, not the end of a hover.
    send(event_pointer_move, 30, 40);
    // The leave arrives while a window is moving; six ticks let the animation finish
    // (running_animations back to 0) without the hover face coming back.
    other->start_move(100, 30, 100, 60, 0, 100);
    send(event_pointer_leave, 0, 0, -1);
    EXPECT_EQ(shown_face(), state_normal);
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_EQ(f_window::running_animations(), 0);
    EXPECT_EQ(shown_face(), state_normal);
    EXPECT_EQ(f_window::hover_window(), nullptr);
}

TEST_F(window_button, a_disabled_button_posts_only_the_click_message)
{
    button->set_state(state_disabled);
    EXPECT_EQ(shown_face(), 0);
    f_window* before_focus = f_window::focus_window();
    // Pressing and releasing a disabled button posts only the click message, keeps it disabled,
    // and gives it neither the pointer capture nor the focus.
    click(30, 40);
    auto posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, event_app);
    EXPECT_EQ(posted[0].data, 7);
    EXPECT_EQ(button->state(), state_disabled);
    EXPECT_NE(f_window::capture_window(), button);
    EXPECT_EQ(f_window::focus_window(), before_focus);
}

TEST_F(window_button, each_state_shows_its_band_of_the_face_image)
{
    for (int state : {state_normal, state_hover, state_pressed, state_disabled}) {
        button->set_state(state);
        // A frame is composed before the band and the screen pixels are checked.
        tick();
        EXPECT_EQ(shown_face(), state);
        // The face window spans all five bands (5 * 24 = 120 rows); the button's rectangle shows
        // one 24-row slice of it.
        EXPECT_EQ(button->face()->height(), 5 * bh);
        // The composed screen shows that band's colour all over the button (but its corner,
        // which is only keyed in band 0).
        std::uint32_t want = display->map_colour(colours[state]);
        int pitch;
        std::uint8_t* base = display->back_surface()->lock(&pitch);
        int bytes = bytes_per_pixel(display->back_surface()->format());
        // Samples every fifth row and seventh column, starting one pixel in so that the keyed
        // corner at (bx, by) is skipped: rows 31, 36, 41, 46, 51 and columns 21, 28, ... 76.
        for (int y = by + 1; y < by + bh; y += 5)
            for (int x = bx + 1; x < bx + bw; x += 7) {
                std::uint32_t v = 0;
                // Copies the pixel's bytes into v; the masks keep 16 bits for 2-byte formats and
                // 24 bits otherwise, dropping any fourth byte.
                std::memcpy(&v, base + y * pitch + x * bytes, static_cast<std::size_t>(bytes));
                if (bytes == 2)
                    v &= 0xFFFF;
                else
                    v &= 0xFFFFFF;
                EXPECT_EQ(v, want) << "state " << state << " at " << x << "," << y;
            }
        display->back_surface()->unlock();
    }
}

TEST_F(window_button, a_latching_button_keeps_its_latched_face_until_released)
{
    button->set_kind(f_window_button::kind_latching);
    EXPECT_FALSE(button->latched());
    send(event_pointer_move, 30, 40);
    send(event_button_down, 30, 40);
    // While a latching button is held it already shows band 4.
    EXPECT_EQ(shown_face(), 4); // a latching button held down shows the latched face
    send(event_button_up, 30, 40);
    EXPECT_TRUE(button->latched());
    EXPECT_EQ(shown_face(), 4);
    EXPECT_EQ(take_posted().back().data, 42);

    // Once the pointer is off the button its state goes back to normal, but a latched button keeps
    // band 4.
    send(event_pointer_move, 150, 100);
    EXPECT_EQ(button->state(), state_normal);
    EXPECT_EQ(shown_face(), 4);

    // Clicking a latched button again leaves it latched and posts the command once more.
    click(30, 40);
    EXPECT_TRUE(button->latched());
    EXPECT_EQ(take_posted().back().data, 42);

    button->set_latched(false);
    // After unlatching, the face follows the state again.
    EXPECT_EQ(shown_face(), button->state());

    // A plain button cannot be latched.
    button->set_kind(f_window_button::kind_plain);
    button->set_latched(true);
    EXPECT_FALSE(button->latched());
}

TEST_F(window_button, the_label_is_centred_and_moves_when_pressed_or_latched)
{
    // With no font set the text is dropped, and the label stays empty.
    button->set_text("Go"); // no font yet: ignored
    EXPECT_STREQ(button->label()->text(), "");
    button->set_font(font);
    button->set_text_colour(0xFFFFFF);
    button->set_text("Go");
    int tw = 0, th = 0;
    font->measure("Go", &tw);
    font->line_height(&th);
    f_window_text* label = button->label();
    // Centred with integer division: a 20-pixel-wide text gives (60 - 20) / 2 = 20.
    EXPECT_EQ(label->x(), (bw - tw) / 2);
    EXPECT_EQ(label->y(), (bh - th) / 2);
    EXPECT_EQ(label->width(), tw);
    EXPECT_EQ(label->height(), th);

    button->set_state(state_pressed);
    // Pressed moves the label one pixel right and one pixel down.
    EXPECT_EQ(label->x(), (bw - tw) / 2 + 1);
    EXPECT_EQ(label->y(), (bh - th) / 2 + 1);
    button->set_state(state_normal);

    button->set_kind(f_window_button::kind_latching);
    // A latching button moves its label 10 pixels right even when unlatched; latching adds the
    // pressed offset, so for tw = 20 the label sits at 30, then at 31.
    EXPECT_EQ(label->x(), (bw - tw) / 2 + 10);
    button->set_latched(true);
    EXPECT_EQ(label->x(), (bw - tw) / 2 + 11);
    EXPECT_EQ(label->y(), (bh - th) / 2 + 1);

    // printf-style formatting: %% gives a literal %, so 50 becomes "50%".
    button->set_text_format("%d%%", 50);
    EXPECT_STREQ(label->text(), "50%");
}

TEST_F(window_button, image_windows_share_the_image_pixels)
{
    f_window_image* a = new f_window_image(root, 0, 0, bw, bh, mode_opaque, 0);
    f_window_image* b = new f_window_image(root, 0, 40, bw, bh, mode_opaque, 0);
    a->set_image(faces);
    b->set_image(faces);
    // Both windows draw straight from the image's own surface rather than from a copy.
    EXPECT_EQ(a->surface(), faces->surface());
    EXPECT_EQ(b->surface(), faces->surface());
    // The baseline already counts the button made in SetUp.
    int shared = faces->share_count();
    a->set_image(a->image()); // its own copy: nothing happens
    EXPECT_EQ(faces->share_count(), shared);
    delete a;
    EXPECT_EQ(faces->share_count(), shared - 1);
    b->set_visible(true);
    tick();
    int pitch;
    std::uint8_t* base = display->back_surface()->lock(&pitch);
    int bytes = bytes_per_pixel(display->back_surface()->format());
    std::uint32_t v = 0;
    // b sits at row 40, so screen pixel (5,45) is row 5, column 5 of band 0, away from its keyed
    // corner.
    std::memcpy(&v, base + 45 * pitch + 5 * bytes, static_cast<std::size_t>(bytes));
    display->back_surface()->unlock();
    EXPECT_EQ(v & (bytes == 2 ? 0xFFFFu : 0xFFFFFFu), display->map_colour(colours[0]));

    // A new image while shown: the same rectangle shows the new picture at the next frame.
    const std::uint32_t others[5] = {0x808000, 0, 0, 0, 0};
    f_image_png other(display);
    ASSERT_EQ(other.load(write_faces(bw, bh, others, "toolkit_other.png").c_str()), 0);
    // Replacing b's image releases its share of faces and marks its rectangle dirty, so the next
    // tick redraws it.
    b->set_image(&other);
    EXPECT_EQ(faces->share_count(), shared - 2);
    EXPECT_FALSE(f_window::dirty_rectangles().empty());
    tick();
    base = display->back_surface()->lock(&pitch);
    std::memcpy(&v, base + 45 * pitch + 5 * bytes, static_cast<std::size_t>(bytes));
    display->back_surface()->unlock();
    // Band 0 of the new image is 0x808000.
    EXPECT_EQ(v & (bytes == 2 ? 0xFFFFu : 0xFFFFFFu), display->map_colour(0x808000));
    delete b;
}
