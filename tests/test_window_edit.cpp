#include "toolkit_fixture.h"

#include <cstring>
#include <string>

#include "f_font.h"
#include "f_window_edit.h"
#include "f_window_text.h"

namespace {

const char* font_file = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";

} // namespace

class window_edit : public toolkit_test {
protected:
    void SetUp() override
    {
        toolkit_test::SetUp();
        font = new f_font(display);
        ASSERT_EQ(font->load(font_file), 0);
        ASSERT_EQ(font->set_pixel_size(20), 0);
        font->line_height(&line_height);
        edit = new f_window_edit(root, 10, 10, 100, line_height + 4, mode_translucent, 0);
        edit->set_font(font);
        edit->set_text_colour(0xFFFFFF);
        edit->set_background_colours(0x4C092A, 0x772B4E);
        edit->set_visible(true);
    }

    void TearDown() override
    {
        delete root;
        root = nullptr;
        delete font;
        take_posted();
        delete display;
        set_tick_source(nullptr);
    }

    void type(const std::string& text)
    {
        for (char c : text)
            send(event_character, 0, 0, static_cast<unsigned char>(c));
    }

    void key(int code) { send(event_key_down, -1, -1, code); }

    // Columns of the text window whose alpha entries are opaque over the whole line: the caret bar.
    std::vector<int> solid_columns() const
    {
        f_window* tw = edit->text_window();
        const std::int16_t* a = tw->alpha_map();
        int row = tw->surface()->width();
        std::vector<int> columns;
        for (int x = 0; x < row; ++x) {
            bool solid = true;
            for (int y = 0; y < line_height && solid; ++y)
                solid = a[y * row + x] == 0;
            if (solid)
                columns.push_back(x);
        }
        return columns;
    }

    bool has_ink() const
    {
        f_window* tw = edit->text_window();
        const std::int16_t* a = tw->alpha_map();
        for (int i = 0; i < tw->surface()->width() * line_height; ++i)
            if (a[i] < 200)
                return true;
        return false;
    }

    f_font* font = nullptr;
    f_window_edit* edit = nullptr;
    int line_height = 0;
};

TEST_F(window_edit, a_click_gives_the_focus_and_typing_inserts_at_the_caret)
{
    EXPECT_FALSE(edit->has_focus());
    send(event_button_down, 12, 12);
    send(event_button_up, 12, 12);
    EXPECT_TRUE(edit->has_focus());
    EXPECT_EQ(f_window::focus_window(), edit);
    type("helo");
    key(key_left);
    type("l");
    EXPECT_STREQ(edit->text(), "hello");
    EXPECT_EQ(edit->caret(), 4);
    key(key_right);
    key(key_right); // at the end already
    EXPECT_EQ(edit->caret(), 5);
    // Keys that do not edit change nothing.
    for (int k : {key_up, key_down, key_enter, key_escape})
        key(k);
    send(event_key_up, -1, -1, key_backspace);
    EXPECT_STREQ(edit->text(), "hello");
    EXPECT_EQ(edit->caret(), 5);

    // Losing the focus to another window hides the caret.
    EXPECT_FALSE(solid_columns().empty());
    f_window* other = child(root, 0, 80, 50, 20);
    accepting_focus = {other};
    other->request_focus();
    EXPECT_FALSE(edit->has_focus());
    EXPECT_TRUE(solid_columns().empty());
    EXPECT_TRUE(has_ink());
}

TEST_F(window_edit, the_text_keeps_511_characters_and_only_printable_ones)
{
    // Without a font nothing is drawn, which keeps 512 keystrokes quick.
    f_window_edit* bare = new f_window_edit(root, 0, 80, 100, 20, mode_translucent, 0);
    bare->set_visible(true);
    bare->request_focus();
    type(std::string(512, 'a'));
    EXPECT_EQ(bare->length(), 511);
    EXPECT_EQ(bare->caret(), 511);
    EXPECT_EQ(std::string(bare->text()), std::string(511, 'a'));
    delete bare;

    edit->request_focus();

    edit->set_text("");
    for (int c : {0, 9, 13, 31, 127, 128, 200, 255, -1})
        send(event_character, 0, 0, c);
    EXPECT_EQ(edit->length(), 0);
    type(" ~");
    EXPECT_STREQ(edit->text(), " ~");

    // set_text ignores the maximum length but not the buffer.
    edit->set_max_length(3);
    edit->set_text(std::string(600, 'b').c_str());
    EXPECT_EQ(edit->length(), 511);
    EXPECT_EQ(edit->caret(), 511);
}

TEST_F(window_edit, backspace_at_the_start_and_delete_at_the_end_change_nothing)
{
    edit->request_focus();
    edit->set_text("abc");
    key(key_delete);
    EXPECT_STREQ(edit->text(), "abc");
    key(key_left);
    key(key_left);
    key(key_left);
    key(key_left);
    EXPECT_EQ(edit->caret(), 0);
    key(key_backspace);
    EXPECT_STREQ(edit->text(), "abc");
    key(key_delete);
    EXPECT_STREQ(edit->text(), "bc");
    key(key_right);
    key(key_backspace);
    EXPECT_STREQ(edit->text(), "c");
    EXPECT_EQ(edit->caret(), 0);
    EXPECT_EQ(edit->length(), 1);
}

TEST_F(window_edit, a_long_text_scrolls_so_that_the_caret_stays_visible)
{
    edit->request_focus();
    int visible = edit->text_window()->width();
    type("The quick brown fox jumps");
    auto bar = solid_columns();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_LE(bar.back(), visible - 1);
    // The caret stands at least a few pixels inside the right edge, the text fills the rest.
    EXPECT_GE(bar.front(), visible - 8);
    EXPECT_TRUE(has_ink());

    // Back to the start: the caret bar is drawn over the first character at the left edge.
    for (int i = 0; i < 25; ++i)
        key(key_left);
    EXPECT_EQ(edit->caret(), 0);
    f_window* tw = edit->text_window();
    int row = tw->surface()->width();
    const std::int16_t* a = tw->alpha_map();
    bool inverted_left = false;
    for (int y = 0; y < line_height; ++y)
        if (a[y * row] == 0)
            inverted_left = true;
    EXPECT_TRUE(inverted_left);

    // A caret at the end sits one pixel after the last character.
    edit->set_text("short");
    EXPECT_EQ(solid_columns().size(), 2u);
    int width = 0;
    font->measure("short", &width);
    EXPECT_EQ(solid_columns()[0], width + 1); // one pixel after the last character
}

TEST_F(window_edit, lowering_the_maximum_cuts_the_text)
{
    edit->set_text("abcdefgh");
    edit->set_max_length(5);
    EXPECT_STREQ(edit->text(), "abcde");
    EXPECT_EQ(edit->length(), 5);
    EXPECT_EQ(edit->caret(), 5);
    EXPECT_EQ(edit->max_length(), 5);
    edit->request_focus();
    type("x");
    EXPECT_EQ(edit->length(), 5);
    // Raising it again has no effect; a negative maximum is taken as 0.
    edit->set_max_length(9);
    EXPECT_EQ(edit->max_length(), 5);
    edit->set_max_length(-4);
    EXPECT_EQ(edit->max_length(), 0);
    EXPECT_EQ(edit->length(), 0);
}

TEST_F(window_edit, a_click_in_the_text_moves_the_caret)
{
    edit->set_text("mmmm");
    int w = 0;
    font->measure("m", &w);
    // Field coordinates: the click counts characters whose right edge lies left of it.
    send(event_button_down, 10 + 2 * w + 1, 11);
    EXPECT_EQ(edit->caret(), 2);
    send(event_button_up, 10 + 2 * w + 1, 11);
    send(event_button_down, 10 + 1, 11);
    EXPECT_EQ(edit->caret(), 0);
}

TEST_F(window_edit, a_click_in_a_scrolled_field_counts_from_the_first_visible_character)
{
    edit->set_text("mmmmmmmmmmmmmmmm");
    int w = 0;
    font->measure("m", &w);
    int visible = edit->text_window()->width();
    // The caret at the end scrolls the text so that it stays inside the right edge.
    int scroll = 4 + 16 * w - visible;
    ASSERT_GT(scroll, 2 * w);
    // Just right of the left edge of the 15th character, as it stands on the screen.
    int x = 14 * w - scroll + 1;
    send(event_button_down, 10 + x, 11);
    EXPECT_EQ(edit->caret(), 14);
}

TEST_F(window_edit, a_field_made_larger_keeps_its_text_inside_its_alpha_map)
{
    edit->request_focus();
    edit->set_geometry(10, 10, 150, line_height + 40);
    edit->set_text("grown");
    EXPECT_TRUE(has_ink());
    EXPECT_EQ(solid_columns().size(), 2u);
    type("!");
    EXPECT_STREQ(edit->text(), "grown!");
    tick();
}

TEST_F(window_edit, the_background_follows_the_state)
{
    tick();
    auto pixel = [&](int x, int y) {
        int pitch;
        std::uint8_t* base = edit->surface()->lock(&pitch);
        std::uint32_t v = 0;
        int bytes = bytes_per_pixel(edit->surface()->format());
        std::memcpy(&v, base + y * pitch + x * bytes, static_cast<std::size_t>(bytes));
        edit->surface()->unlock();
        return bytes == 2 ? v & 0xFFFF : v & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(1, 1), display->map_colour(0x4C092A));
    send(event_pointer_move, 12, 12);
    EXPECT_EQ(edit->state(), state_hover);
    EXPECT_EQ(pixel(1, 1), display->map_colour(0x772B4E));
    edit->set_background_colours(0x4C092A, 0x000080);
    EXPECT_EQ(pixel(1, 1), display->map_colour(0x000080));
}

using window_text = window_edit;

TEST_F(window_text, a_label_draws_only_with_a_font_a_text_and_a_real_colour)
{
    f_window_text* label = new f_window_text(root, 0, 60, 120, line_height, mode_alpha_mapped, 0);
    label->set_visible(true);
    auto inked = [&] {
        const std::int16_t* a = label->alpha_map();
        for (int i = 0; i < 120 * line_height; ++i)
            if (a[i] >= 0 && a[i] < 128)
                return true;
        return false;
    };
    label->set_font(font);
    label->set_text("Par 3");
    EXPECT_FALSE(inked()); // the colour is still magenta
    label->set_text_colour(0xE8BCD1);
    EXPECT_TRUE(inked());
    label->set_text("");
    EXPECT_TRUE(inked()); // an empty text keeps the old picture
    EXPECT_STREQ(label->text(), "");
    label->set_text_format("Hole %d", 12);
    EXPECT_STREQ(label->text(), "Hole 12");
    EXPECT_TRUE(inked());
    label->set_text(std::string(700, 'x').c_str());
    EXPECT_EQ(std::string(label->text()).size(), 511u);

    // Composed in mode 3 the glyphs show in the text colour where they are solid.
    tick();
    label->set_text("I");
    tick();
    const std::int16_t* a = label->alpha_map();
    int pitch;
    std::uint8_t* base = display->back_surface()->lock(&pitch);
    int bytes = bytes_per_pixel(display->back_surface()->format());
    int solid = 0;
    for (int y = 0; y < line_height; ++y)
        for (int x = 0; x < 120; ++x)
            if (a[y * 120 + x] == 0) {
                std::uint32_t v = 0;
                std::memcpy(&v, base + (60 + y) * pitch + x * bytes, static_cast<std::size_t>(bytes));
                EXPECT_EQ(bytes == 2 ? v & 0xFFFF : v & 0xFFFFFF, display->map_colour(0xE8BCD1));
                solid += 1;
            }
    display->back_surface()->unlock();
    EXPECT_GT(solid, 0);
}
