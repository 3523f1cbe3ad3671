/*
 * Drives the global edit_boxes through typing, caret moves and its key queue, then checks the
 * resulting text, caret and limits. Most tests pick a field with begin_edit, change it with
 * set_text or single keys, and read it back through active(). The editing state is global and one
 * test leaves insert_mode at 0 while StartValues expects 1, so each test counts on GameTest::SetUp
 * for a clean start.
 */
#include "engine/text/edit_boxes.h"

#include <string>

#include "engine/text/text_resources.h"
#include "tests/support/game_fixture.h"

namespace {

// Without glyph pictures every printable character takes its font's space width (4 pixels in
// the font of field 0), which makes pixel limits easy to reach exactly.
class EditBoxesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        text_resources.init_fonts();
    }
    // The cast keeps characters above 127 from turning into negative codes where char is signed.
    static void type(const std::string& s) {
        for (char c : s)
            edit_boxes.handle_key(uint8_t(c));
    }
    // Needs an earlier begin_edit: at the start active_text() is null, and a std::string must not
    // be built from null.
    static std::string active() { return edit_boxes.active_text(); }
};

TEST_F(EditBoxesTest, StartValues) {
    EXPECT_EQ(edit_boxes.active, 9);
    EXPECT_EQ(edit_boxes.editing, 0);
    EXPECT_EQ(edit_boxes.active_text(), nullptr);
    EXPECT_EQ(edit_options.insert_mode, 1);
    EXPECT_STREQ(edit_boxes.field_text(1), "Campaign name string");
    EXPECT_STREQ(edit_boxes.field_text(3), "Game load string");
    EXPECT_STREQ(edit_boxes.field_text(4), "   ");
    EXPECT_STREQ(edit_boxes.field_text(10), "1181");
    EXPECT_EQ(edit_boxes.length[10], 4);
    EXPECT_EQ(edit_boxes.font[4], FONT_TINY);
    EXPECT_EQ(edit_boxes.max_chars[14], 99);
    EXPECT_EQ(edit_boxes.max_width[0], 315);

    // Typing needs a field made active first; field 8 takes nothing.
    edit_boxes.handle_key('a');
    EXPECT_STREQ(edit_boxes.field_text(9), "");
    edit_boxes.begin_edit(8);
    type("a1");
    EXPECT_EQ(active(), "");
}

TEST_F(EditBoxesTest, InsertAndOverwriteAtTheCaret) {
    edit_boxes.begin_edit(0);
    edit_boxes.set_text("ac");
    // From the start, one step right puts the caret at 1, between a and c, so b goes in there and
    // the caret moves on to 2.
    edit_boxes.caret_to_start();
    edit_boxes.caret_right();
    edit_boxes.handle_key('b');
    EXPECT_EQ(active(), "abc");
    EXPECT_EQ(edit_boxes.caret[0], 2);

    edit_options.insert_mode = 0;
    edit_boxes.set_text("ac");
    // set_text leaves the caret at the end, here 2; one step left puts it on c, which b then
    // replaces.
    edit_boxes.caret_left();
    edit_boxes.handle_key('b');
    EXPECT_EQ(active(), "ab");
    EXPECT_EQ(edit_boxes.caret[0], 2);
    // Overwriting at the end appends and never uncovers an older, longer text.
    edit_boxes.set_text("abcdef");
    edit_boxes.set_text("xy");
    // z lands at index 2, where the older text had its c; the length must become 3 so that d, e
    // and f stay hidden.
    edit_boxes.handle_key('z');
    EXPECT_EQ(active(), "xyz");
    EXPECT_EQ(edit_boxes.length[0], 3);
}

TEST_F(EditBoxesTest, CaretStaysWithinTheText) {
    edit_boxes.begin_edit(0);
    edit_boxes.set_text("abc");
    edit_boxes.caret_right();
    EXPECT_EQ(edit_boxes.caret[0], 3);
    // Five steps for three characters, so the last two must stop at 0.
    for (int i = 0; i < 5; ++i)
        edit_boxes.caret_left();
    EXPECT_EQ(edit_boxes.caret[0], 0);
    edit_boxes.backspace();
    EXPECT_EQ(active(), "abc");
    edit_boxes.delete_at_caret();
    EXPECT_EQ(active(), "bc");
    edit_boxes.caret_to_end();
    // With the caret behind the last character there is nothing to delete, while backspace still
    // takes the c before it.
    edit_boxes.delete_at_caret();
    EXPECT_EQ(active(), "bc");
    edit_boxes.backspace();
    EXPECT_EQ(active(), "b");
    EXPECT_EQ(edit_boxes.caret[0], 1);
    // One character of 4 pixels stands before the caret.
    EXPECT_EQ(edit_boxes.caret_x(), 4);
}

TEST_F(EditBoxesTest, NumberFieldsTakeDigitsUpToTheirLimit) {
    edit_boxes.begin_edit(6);
    type("12a3.456");
    EXPECT_EQ(active(), "12345");  // a sixth digit is refused

    edit_boxes.begin_edit(5);
    // These 15 characters fill the field, so even the valid digit 1 typed next is refused.
    type("192.168.100.200");
    type("1x");
    EXPECT_EQ(active(), "192.168.100.200");

    edit_boxes.begin_edit(7);
    // Unlike field 5, this one drops the dot.
    type("1.2");
    EXPECT_EQ(active(), "12");
}

TEST_F(EditBoxesTest, FileNameFieldsRefuseWhatAFileNameCannotHold) {
    edit_boxes.begin_edit(2);
    type("My save_1 (a)-b!\".*/:<>?[]\\^{}|~");
    EXPECT_EQ(active(), "My save_1 (a)-b!");
    edit_boxes.begin_edit(15);  // a general field takes the backslash
    type("a\\b|");
    EXPECT_EQ(active(), "a\\b");
}

TEST_F(EditBoxesTest, TextReachingThePixelWidthRefusesTypingAndDeleteButNotBackspace) {
    edit_boxes.begin_edit(0);
    type(std::string(78, 'a'));  // 312 pixels, below 315
    EXPECT_EQ(edit_boxes.room_left(), EDIT_ROOM);
    // The width is tested before a character is added, so a text may pass the limit by one
    // character.
    type("bc");  // the 79th character reaches 316, the 80th is refused
    EXPECT_EQ(active(), std::string(78, 'a') + "b");
    EXPECT_EQ(edit_boxes.room_left(), EDIT_FULL);

    edit_boxes.caret_to_start();
    edit_boxes.delete_at_caret();
    EXPECT_EQ(edit_boxes.length[0], 79);
    edit_boxes.caret_to_end();
    // Backspace is the way out of a full field: 79 characters become 78, or 312 pixels, and typing
    // is allowed again.
    edit_boxes.backspace();
    EXPECT_EQ(active(), std::string(78, 'a'));
    EXPECT_EQ(edit_boxes.room_left(), EDIT_ROOM);
}

TEST_F(EditBoxesTest, BeginEditIsIgnoredOutsideTheFieldsAndWhileLocked) {
    edit_boxes.begin_edit(3);
    // A begin_edit that takes effect clears done, so the 1 serves as a marker that the ignored
    // calls changed nothing.
    edit_boxes.done = 1;
    for (int32_t field : {16, -1, 1000})
        edit_boxes.begin_edit(field);
    EXPECT_EQ(edit_boxes.active, 3);
    EXPECT_EQ(edit_boxes.done, 1);
    edit_boxes.locked = 1;
    edit_boxes.begin_edit(5);
    EXPECT_EQ(edit_boxes.active, 3);
    edit_boxes.locked = 0;
    edit_boxes.begin_edit(5);
    EXPECT_EQ(edit_boxes.active, 5);
    EXPECT_EQ(edit_boxes.done, 0);
}

TEST_F(EditBoxesTest, KeyQueueDropsItsOldestAndReportsEmpty) {
    EXPECT_EQ(edit_boxes.pop_key(), -1);
    for (int32_t i = 0; i < 31; ++i)
        edit_boxes.queue_key('A' + i % 26);
    EXPECT_EQ(edit_boxes.key_count, 30);
    EXPECT_EQ(edit_boxes.pop_key(), 'B');  // 'A' was dropped by the 31st
    // One of the 30 kept keys is already taken, so 29 more empty the queue.
    for (int32_t i = 0; i < 29; ++i)
        edit_boxes.pop_key();
    EXPECT_EQ(edit_boxes.pop_key(), -1);

    // Codes a general field does not accept are not queued.
    for (int32_t code : {7, 13, 91, 94, 168, 191, 0x1FF, -1, 9999})
        edit_boxes.queue_key(code);
    EXPECT_EQ(edit_boxes.pop_key(), -1);
}

TEST_F(EditBoxesTest, TypedLettersNeverReadAsEditingKeys) {
    // n with tilde (241), o with grave (242) ... share their byte with Enter, Left ... : the
    // reader of the queue must tell them apart.
    for (int32_t ch = 241; ch <= 251; ++ch) {
        edit_boxes.queue_key(ch);
        // Each letter is followed by the editing key with the same low byte; the 22 entries stay
        // below the queue's 30, so none is dropped.
        edit_boxes.queue_key(EDIT_KEY_FLAG | ch);
    }
    // The order matters: entry ch - 241 is the key for that code, so 241 pairs with Enter and 251
    // with Page Down.
    const int32_t keys[] = {EDIT_KEY_ENTER,   EDIT_KEY_LEFT,      EDIT_KEY_RIGHT,
                            EDIT_KEY_UP,      EDIT_KEY_DOWN,      EDIT_KEY_HOME,
                            EDIT_KEY_END,     EDIT_KEY_BACKSPACE, EDIT_KEY_DELETE,
                            EDIT_KEY_PAGE_UP, EDIT_KEY_PAGE_DOWN};
    for (int32_t ch = 241; ch <= 251; ++ch) {
        EXPECT_EQ(edit_boxes.pop_key(), ch);
        EXPECT_EQ(edit_boxes.pop_key(), keys[ch - 241]);
        EXPECT_NE(ch, keys[ch - 241]);
    }
}

}  // namespace
