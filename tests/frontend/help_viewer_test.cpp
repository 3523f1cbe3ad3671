// The help pages: the mark-up reader and writer, the page layout, scrolling, links and the
// history, damaged pages, and the editor's caret over records.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/sprite_bank.h"
#include "engine/input/input.h"
#include "engine/text/edit_boxes.h"
#include "engine/text/text_resources.h"
#include "frontend/help_file_chooser.h"
#include "frontend/help_viewer.h"
#include "tests/frontend/front_end_clicks.h"
#include "tools/datagen/formats.h"
#include "tools/datagen/help_pages.h"
#include "tools/datagen/text_sources.h"
#include "ui/game_menu.h"
#include "ui/popup_panels.h"
#include "ui/screen_manager.h"

namespace {

using Units = std::u16string;

class HelpTest : public FrontEndClickTest {
protected:
    void SetUp() override {
        FrontEndClickTest::SetUp();
        text_resources.init_fonts();
        std::filesystem::create_directories(folder_ / "help");
        std::filesystem::create_directories(folder_ / "gfx");
    }
    // The edition help file from mark-up written in UTF-8 (each section's tag included).
    void write_help(const std::string& text) {
        std::u16string units;
        ASSERT_TRUE(utf8_to_utf16(text, units));
        std::vector<uint8_t> bytes = {0xFF, 0xFE};
        for (char16_t u : units) {
            bytes.push_back(uint8_t(u & 0xFF));
            bytes.push_back(uint8_t(u >> 8));
        }
        ASSERT_TRUE(datagen::write_file(folder_ / "help/ombrevia_zenlith_help.hlp", bytes));
    }
    void write_picture(const std::string& name, int32_t w, int32_t h, uint16_t fill = 0x1234) {
        ASSERT_TRUE(datagen::write_tgx(folder_ / ("gfx/" + name), datagen::Picture(w, h, fill)));
    }
    // One page "t.hlp" holding `body` between the header and body tags.
    static std::string page(const std::string& body, const std::string& header = "") {
        return "<SECTION \"t.hlp\"><>\n<HEADER>" + header + "<\\HEADER><BODY>" + body +
               "<\\BODY><\\SECTION>\n";
    }
    static Units parsed(int32_t mode = HELP_MODE_PANEL) {
        HelpViewer& v = help_viewer;
        v.mode = mode;
        v.current_page = v.add_file("t.hlp");
        v.parse_page();
        return Units(v.page_text.data(), size_t(v.page_length));
    }
    static Units text(const char* ascii) {
        Units u;
        for (; *ascii; ++ascii)
            u += char16_t(uint8_t(*ascii));
        return u;
    }
    static int32_t unit_width() {
        return text_resources.font(kHelpDefaultFont).wide_char_width('a');
    }
};

TEST_F(HelpTest, MarkUpBecomesThePageText) {
    write_picture("pic.tgx", 10, 10);
    struct Case {
        const char* what;
        std::string body;
        Units expected;
    };
    const Units pic_centre = {HELP_CODE_PIC, 0, HELP_ALIGN_CENTRE, HELP_CODE_PIC};
    const Units pic_here = {HELP_CODE_PIC, 0, HELP_ALIGN_HERE, HELP_CODE_PIC};
    help_viewer.add_file("t.hlp");
    const Units link = {HELP_CODE_LINK, char16_t(help_viewer.page_name_count), HELP_CODE_LINK};
    const Case cases[] = {
        {"adjacent lines join", "one\ntwo\r\n three", text("onetwo three")},
        {"alignment in mixed case", "<PIC 0,Here>", pic_here},
        {"blank instead of comma", "<pic 0 HERE>", pic_here},
        {"unknown alignment is centred", "<PIC 0,ABOVE>", pic_centre},
        {"number out of the list", "<PIC 3,LEFT>x", text("x")},
        {"link with =", "<LINK=\"other page.hlp\">", link},
        {"link with a blank", "<LINK \"other page.hlp\">", link},
        {"unknown keyword keeps its second word", "<BOGUS word>", text("word>")},
        {"curly marks", "it\u2019s \u201Cso\u201D", text("it`s \"so\"")},
        {"colour by name is black", "<COLOUR RED>", {HELP_CODE_COLOUR, 0, HELP_CODE_COLOUR}},
        {"non-number reads 0", "<FONT x>", {HELP_CODE_FONT, 0, HELP_CODE_FONT}},
        {"paragraph and centring",
         "<NEWPARAGRAPH><CENTRE><\\CENTRE>",
         {HELP_CODE_PARAGRAPH, HELP_CODE_CENTRE, HELP_CODE_CENTRE_END}},
        {"tab kept", "a\tb", Units{u'a', HELP_CODE_TAB, u'b'}},
        {"body tag in the header ends the page", "a<\\BODY>b<CENTRE>c", text("a")},
        {"text after the section ends", "a<\\SECTION>b", text("a")},
    };
    for (const Case& c : cases) {
        write_help(page(c.body, "<LOADPIC pic.tgx>") + "<SECTION \"other page.hlp\">");
        EXPECT_EQ(parsed(), c.expected) << c.what;
    }
}

TEST_F(HelpTest, SectionsIncludesAndStringSlots) {
    write_picture("pic.tgx", 10, 10);
    // The search drops the stretch up to the first '>' after the section tag: a header right
    // there is lost, so its pictures are loaded outside it, which ends the page.
    write_help("<SECTION t.hlp><HEADER><LOADPIC pic.tgx><\\HEADER><BODY><PIC 0,LEFT>a<\\BODY>");
    EXPECT_EQ(parsed(), Units());
    EXPECT_EQ(help_viewer.picture_count, 0);

    write_help(page("a<INCLUDE \"inner.hlp\">c<INCLUDE missing.hlp>d") +
               "junk between sections<SECTION inner.hlp><><BODY>b<\\BODY>");
    EXPECT_EQ(parsed(), text("abcd"));
    help_viewer.editor = 1;
    const int32_t inner = help_viewer.find_file("inner.hlp");
    EXPECT_EQ(parsed(),
              (Units{u'a', HELP_CODE_INCLUDE, char16_t(inner), HELP_CODE_INCLUDE} + text("c") +
               Units{HELP_CODE_INCLUDE, char16_t(help_viewer.find_file("missing.hlp")),
                     HELP_CODE_INCLUDE} +
               text("d")));
    help_viewer.editor = 0;

    write_help(page("<STRING 3>."));
    const char16_t slot[] = u"one\ntwo\x01";
    help_viewer.string_slots[3] = slot;
    EXPECT_EQ(parsed(HELP_MODE_PANEL), text("one") + Units{HELP_CODE_PARAGRAPH} + text("two."));
    EXPECT_EQ(parsed(HELP_MODE_VIEW), (Units{HELP_CODE_STRING, 3, HELP_CODE_STRING, u'.'}));
    help_viewer.string_slots[3] = nullptr;
    EXPECT_EQ(parsed(HELP_MODE_PANEL), text("."));
}

TEST_F(HelpTest, AWrittenPageReadsBackAlike) {
    write_picture("a.tgx", 10, 10);
    write_picture("b.tgx", 12, 12);
    const std::string body =
        "<FONT 16>Title<NEWPARAGRAPH><PIC 1,RIGHT><PIC 0,HERE><COLOUR=2><LINKCOLOUR 9>"
        "<LINK \"x.hlp\">go<\\LINK><CENTRE>mid<\\CENTRE>\tend<SOUND \"s.wav\"><STRING 4>";
    write_help(page(body, "<LOADPIC a.tgx><LOADPIC b.tgx>"));
    const Units first = parsed(HELP_MODE_VIEW);
    ASSERT_GT(first.size(), 20u);
    ASSERT_EQ(help_viewer.write_page(), 1);
    // The written page, placed as a section, gives the same units.
    std::ifstream in(folder_ / "help/t.hlp", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(written.size(), 2u);
    std::string section = "\xFF\xFE";
    for (char c : std::string("<SECTION t.hlp><>"))
        section += {c, '\0'};
    section += written.substr(2);
    ASSERT_TRUE(datagen::write_file(folder_ / "help/ombrevia_zenlith_help.hlp",
                                    std::vector<uint8_t>(section.begin(), section.end())));
    EXPECT_EQ(parsed(HELP_MODE_VIEW), first);

    // A page name that would leave the help folder is never written.
    help_viewer.current_page = help_viewer.add_file("../escape.hlp");
    EXPECT_EQ(help_viewer.write_page(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "escape.hlp"));
}

TEST_F(HelpTest, DamagedPagesAreCutWithAReason) {
    write_picture("pic.tgx", 10, 10);
    struct Case {
        const char* what;
        std::string file;
    };
    const std::string self = "<SECTION t.hlp><><BODY>a<INCLUDE t.hlp>";
    const Case cases[] = {
        {"the file ends inside a tag", "<SECTION t.hlp><><BODY>a<FONT"},
        {"a control character", page("a\x02"
                                     "b")},
        {"a page longer than the page text", page(std::string(kHelpPageUnits + 5, 'x'))},
        {"a word longer than a word may be", page("<LINK \"" + std::string(400, 'n') + "\">")},
        {"includes nested too deeply", self},
        {"a picture loaded in the body", page("<LOADPIC pic.tgx>x")},
        {"too many pictures in one section", page("x",
                                                  [] {
                                                      std::string h;
                                                      for (int i = 0; i <= kHelpSectionPictures;
                                                           ++i)
                                                          h += "<LOADPIC pic.tgx>";
                                                      return h;
                                                  }())},
    };
    for (const Case& c : cases) {
        write_help(c.file);
        parsed();
        HelpViewer& v = help_viewer;
        EXPECT_NE(v.page_fault, nullptr) << c.what;
        EXPECT_LT(v.page_length, kHelpPageUnits) << c.what;
        EXPECT_EQ(v.page_text[size_t(v.page_length)], 0) << c.what;
    }
    // Opened in a panel, the reason stands in red before what could be read, and the viewer stays
    // open on it.
    write_help(
        page("a\x02"
             "b"));
    help_viewer.open_in_panel_28(help_viewer.add_file("t.hlp"));
    const HelpViewer& v = help_viewer;
    ASSERT_TRUE(v.open);
    EXPECT_EQ(v.page_text[0], HELP_CODE_COLOUR);
    EXPECT_EQ(v.page_text[1], 2);
    const Units shown(v.page_text.data(), size_t(v.page_length));
    EXPECT_NE(shown.find(text("control character")), Units::npos);
    EXPECT_EQ(shown.substr(shown.size() - 2), text("ab"));

    // A page name with no section, or no help file at all: an empty page, nothing reported.
    std::filesystem::remove(folder_ / "help/ombrevia_zenlith_help.hlp");
    EXPECT_EQ(parsed(), Units());
    EXPECT_EQ(help_viewer.page_fault, nullptr);
    EXPECT_FALSE(help_viewer.has_section("t.hlp"));
}

TEST_F(HelpTest, FloatingPicturesShapeTheRowsAroundThem) {
    write_picture("p.tgx", 100, 60);
    HelpViewer& v = help_viewer;
    const int32_t line = text_resources.font(kHelpDefaultFont).height + 2;
    struct Case {
        const char* align;
        int32_t x;
        HelpLayoutRow beside;  // the limits of the rows beside the picture
    };
    const Case cases[] = {{"LEFT", 25, {150, 575, 0}},
                          {"CENTRE", (600 - 100) / 2, {-1, 575, 0}},
                          {"RIGHT", 475, {25, 575 - 125, 0}}};
    for (const Case& c : cases) {
        write_help(page(std::string("a<NEWPARAGRAPH><PIC 0,") + c.align + ">b", "<LOADPIC p.tgx>"));
        v.show(v.add_file("t.hlp"));
        ASSERT_EQ(v.text_w, 600);
        ASSERT_EQ(v.placed_count, 1) << c.align;
        const int32_t tag_row = 4 + line + 2;  // below the first line and its paragraph step
        EXPECT_EQ(v.placed[0].row, tag_row + 25) << c.align;
        EXPECT_EQ(v.placed[0].x, c.x) << c.align;
        const HelpLayoutRow& beside = v.rows[size_t(tag_row + 109)];
        const HelpLayoutRow& below = v.rows[size_t(tag_row + 110)];
        EXPECT_EQ(beside.left, c.beside.left) << c.align;
        EXPECT_EQ(beside.right, c.beside.right) << c.align;
        EXPECT_EQ(below.left, 25) << c.align;
        EXPECT_EQ(below.right, 575) << c.align;
        // The page reaches below the picture.
        EXPECT_GE(v.page_height, tag_row + 110) << c.align;
    }
}

TEST_F(HelpTest, WordsWrapBreakAndCentre) {
    HelpViewer& v = help_viewer;
    const int32_t w = unit_width();
    ASSERT_GT(w, 0);
    // A word wider than the text is broken between units; it fills every row it takes.
    const int32_t per_row = (600 - 50) / w;
    write_help(page(std::string(size_t(per_row * 2 + 3), 'x')));
    v.show(v.add_file("t.hlp"));
    const int32_t line = text_resources.font(kHelpDefaultFont).height + 2;
    EXPECT_EQ(v.page_height, 4 + 2 * line + text_resources.font(kHelpDefaultFont).height - 1 + 5);

    // Centring switched off in the middle of a line keeps that line centred, not the next.
    write_help(page("<CENTRE>ab<\\CENTRE>cd<NEWPARAGRAPH>ef"));
    v.show(v.add_file("t.hlp"));
    EXPECT_EQ(v.rows[4].slack, 550 - 4 * w);
    EXPECT_EQ(v.rows[size_t(4 + line + 2)].slack, 0);
}

TEST_F(HelpTest, ScrollingStopsAtThePageEnds) {
    HelpViewer& v = help_viewer;
    write_help(page("short"));
    v.show(v.add_file("t.hlp"));
    on_help_button(-2);
    EXPECT_EQ(v.scroll, 0);
    edit_boxes.queue_key(EDIT_KEY_PAGE_DOWN);
    on_help_editor_key(0);
    EXPECT_EQ(v.scroll, 0);

    std::string tall;
    for (int i = 0; i < 40; ++i)
        tall += "line<NEWPARAGRAPH>";
    write_help(page(tall));
    v.show(v.add_file("t.hlp"));
    const int32_t most = v.page_height - v.text_h;
    ASSERT_GT(most, 435);
    struct Step {
        int32_t key, scroll;
    };
    for (const Step& s :
         {Step{EDIT_KEY_DOWN, 18}, Step{EDIT_KEY_PAGE_DOWN, 18 + 435}, Step{EDIT_KEY_END, most},
          Step{EDIT_KEY_DOWN, most}, Step{EDIT_KEY_PAGE_UP, most - 435}, Step{EDIT_KEY_HOME, 0},
          Step{EDIT_KEY_UP, 0}}) {
        edit_boxes.queue_key(s.key);
        on_help_editor_key(0);
        EXPECT_EQ(v.scroll, s.scroll) << s.key;
    }
    int32_t lo = 0, hi = 0, pos = 0;
    help_scroll_callback(0, SCROLL_FILL_RANGE, &lo, &hi, &pos);
    EXPECT_EQ(hi, most);
    pos = most + 100;
    help_scroll_callback(0, SCROLL_DRAGGED, &lo, &hi, &pos);
    EXPECT_EQ(v.scroll, most);
}

TEST_F(HelpTest, TheGameMenuOpensTheContentsAndLinksLeadOnAndBack) {
    ASSERT_TRUE(datagen::write_file(folder_ / "help/ombrevia_zenlith_help.hlp",
                                    datagen::help_file_bytes()));
    screen_manager.current_view = VIEW_GAME;
    popup_stack.open_popup(PANEL_GAME_MENU);
    on_game_menu_button(MENU_HELP);
    HelpViewer& v = help_viewer;
    ASSERT_TRUE(v.open);
    EXPECT_EQ(panel_manager.open_id, PANEL_HELP_LARGE);
    EXPECT_EQ(v.current_page, 0);
    EXPECT_TRUE(is_game_paused_by_popup());
    // Every link of the contents names a page of the file.
    int32_t links = 0;
    for (int32_t i = 0; i + 2 < v.page_length; ++i) {
        if (v.page_text[size_t(i)] != HELP_CODE_LINK) continue;
        ++links;
        EXPECT_TRUE(v.has_section(HelpViewer::page_names[v.page_text[size_t(i + 1)]].data()));
        i += 2;
    }
    EXPECT_EQ(links, 4);

    // The mouse over the first link's text, found by drawing, then a click on the page.
    int32_t mx = -1, my = -1;
    for (int32_t y = v.text_y; y < v.text_y + v.text_h && mx < 0; y += 6)
        for (int32_t x = v.text_x; x < v.text_x + v.text_w && mx < 0; x += 6) {
            mouse.x = x, mouse.y = y;
            v.draw();
            if (v.hovered_link >= 0) mx = x, my = y;
        }
    ASSERT_GE(mx, 0);
    // Frames of the popups alone, as the frame loop runs them over the game view.
    for (bool left : {false, true, false}) {
        mouse.raw_buttons = left ? 0x01 : 0;
        mouse.on_mouse_message(mx, my, 0);
        mouse.update();
        panel_manager.drag_panel();
        panel_manager.draw_open_panel();
    }
    EXPECT_EQ(v.find_file("help_building.hlp"), v.current_page);
    EXPECT_EQ(v.history[0], 0);
    EXPECT_EQ(panel_manager.open_id, PANEL_HELP_LARGE);

    on_help_button(-4);  // back
    EXPECT_EQ(v.current_page, 0);
    EXPECT_EQ(v.history[0], -1);
    on_help_button(-4);  // nothing further back: stays
    EXPECT_TRUE(v.open);
    on_escape_key();
    EXPECT_FALSE(v.open);
    EXPECT_EQ(panel_manager.open_id, -1);
}

TEST_F(HelpTest, TheHistoryKeepsThirtyPages) {
    write_help(page("x"));
    HelpViewer& v = help_viewer;
    const int32_t t = v.add_file("t.hlp");
    v.open_in_page_panel(t);
    const auto kept = v.history;
    v.open_in_page_panel(t);  // the page it already shows: nothing
    EXPECT_EQ(v.history, kept);
    for (int32_t i = 1; i <= 30; ++i)
        v.show(v.add_file(("p" + std::to_string(i) + ".hlp").c_str()));
    EXPECT_EQ(v.history[0], v.find_file("p29.hlp"));
    EXPECT_EQ(v.history[29], t);  // the 31st page pushed out the empty entry
    for (int32_t i = 0; i < 30; ++i)
        v.back();
    EXPECT_TRUE(v.open);
    EXPECT_EQ(v.current_page, t);
    v.back();
    EXPECT_FALSE(v.open);
}

TEST_F(HelpTest, TheEditorTakesARecordAsOneUnit) {
    HelpViewer& v = help_viewer;
    v.open_page_editor(0);
    ASSERT_TRUE(v.open);
    auto key = [](int32_t k) { help_editor_key(k); };
    key('a');
    help_editor_command(8);  // Font: the caret stays on it for the value buttons
    EXPECT_EQ(v.caret, 1);
    for (int32_t f : {16, 15, 19}) {  // NEXT from 17
        help_editor_command(34);
        EXPECT_EQ(v.page_text[2], f);
    }
    help_editor_command(33);
    EXPECT_EQ(v.page_text[2], 17);  // PREV from 19 gives 17
    key('b');                       // typing moves past the record first
    EXPECT_EQ(Units(v.page_text.data(), 5),
              (Units{u'a', HELP_CODE_FONT, 17, HELP_CODE_FONT, u'b'}));
    key(EDIT_KEY_LEFT);
    key(EDIT_KEY_BACKSPACE);  // right after the font record: all three units go
    EXPECT_EQ(Units(v.page_text.data(), size_t(v.page_length)), text("ab"));
    EXPECT_EQ(v.caret, 1);
    const char16_t pic[] = {HELP_CODE_PIC, 0, 0, HELP_CODE_PIC};
    help_insert_tag_space(HELP_CODE_PIC);
    std::copy(pic, pic + 4, v.page_text.begin() + 1);
    v.caret = 5;
    key(EDIT_KEY_LEFT);  // back over the whole picture record
    EXPECT_EQ(v.caret, 1);
    key(EDIT_KEY_HOME);
    key(EDIT_KEY_LEFT);  // at the start: nothing
    EXPECT_EQ(v.caret, 0);
    key(EDIT_KEY_END);
    key(EDIT_KEY_DELETE);  // at the end: nothing
    EXPECT_EQ(v.page_length, 6);

    // With the symbols shown, the record lays out as its tag's text: a click on it puts the
    // caret on the record.
    help_editor_command(1);
    v.page_height = -1;
    help_editor_key(EDIT_KEY_HOME);
    int32_t found = -1;
    for (int32_t x = v.text_x; x < v.text_x + v.text_w && found < 0; x += 2) {
        mouse.x = x, mouse.y = v.text_y + 6;
        v.draw();
        if (v.hovered_unit == 1) found = x;
    }
    ASSERT_GE(found, 0);
    help_editor_click();
    EXPECT_EQ(v.caret, 1);
    EXPECT_EQ(v.caret_code, HELP_CODE_PIC);
    char tag[64];
    format_help_tag(v, 1, tag, sizeof tag);
    EXPECT_STREQ(tag, "<PIC 0 (\"\"),LEFT>");

    // Up and Down move the caret a laid-out line, at the same offset within it.
    help_editor_command(1);  // symbols off again
    help_editor_command(2);  // New Page
    for (int32_t k :
         std::initializer_list<int32_t>{'a', 'b', 'c', EDIT_KEY_ENTER, 'd', 'e', 'f', 'g'})
        key(k);
    v.caret = 2;
    const std::pair<int32_t, int32_t> steps[] = {
        {EDIT_KEY_DOWN, 6}, {EDIT_KEY_DOWN, 6}, {EDIT_KEY_UP, 2}};
    for (auto [k, caret] : steps) {
        key(k);
        v.draw();
        EXPECT_EQ(v.caret, caret) << k;
    }

    // The text box with a limit of 1000 takes no 1001st character and no Enter.
    v.close();
    char owner[1001] = {};
    v.typing_limit = 1000;
    v.open_as_editor(0);
    v.edit_text(owner, 999);
    for (int32_t i = 0; i < 1001; ++i)
        key('z');
    key(EDIT_KEY_ENTER);
    EXPECT_EQ(v.page_length, 1000);
    v.close();
    EXPECT_EQ(std::string(owner), std::string(999, 'z'));
}

TEST(HelpTables, FontsAndColoursStepAsTheEditorShowsThem) {
    EXPECT_EQ(help_next_font(15), 19);
    EXPECT_EQ(help_prev_font(19), 17);
    EXPECT_EQ(help_next_font(12), -1);
    EXPECT_EQ(help_prev_font(12), -1);
    EXPECT_STREQ(help_font_name(16), "Vardelmont 30 aa");
    EXPECT_EQ(help_font_name(3), nullptr);
    EXPECT_EQ(help_next_colour(11), 0);
    EXPECT_EQ(help_prev_colour(0), 11);
    EXPECT_EQ(help_next_colour(4), 5);
    const std::pair<int32_t, int32_t> lengths[] = {{1, 4},  {2, 3},  {3, 3},  {4, 3},
                                                   {5, 1},  {6, 1},  {9, 1},  {10, 3},
                                                   {11, 3}, {12, 3}, {14, 3}, {40, 1}};
    for (const auto& [code, length] : lengths)
        EXPECT_EQ(help_tag_length(code), length) << code;
}

}  // namespace

// The page editor's choosers list what a record may name and hand the choice back; a chooser
// closed without a choice leaves the page as it was.
TEST_F(HelpTest, TheEditorsChoosersListTheFilesAndTheChoiceGoesIn) {
    write_help(page("x") + "<SECTION \"u.hlp\"><>\n<HEADER><\\HEADER><BODY>y<\\BODY><\\SECTION>\n");
    write_picture("a.tgx", 4, 4);
    write_picture("b.tgx", 4, 4);
    std::filesystem::create_directories(folder_ / "fx");
    ASSERT_TRUE(datagen::write_file(folder_ / "fx/ring.wav", {0}));
    HelpViewer& v = help_viewer;
    v.open_page_editor(v.add_file("t.hlp"));
    ASSERT_TRUE(v.open);
    help_editor_command(2);  // New Page

    struct Case {
        int32_t command;
        std::vector<std::string> listed;
        int32_t row;
        char16_t code;
    };
    const Case cases[] = {
        {5, {"a.tgx", "b.tgx"}, 1, HELP_CODE_PIC},
        {6, {"t.hlp", "u.hlp"}, 1, HELP_CODE_LINK},
        {15, {"t.hlp", "u.hlp"}, 0, HELP_CODE_INCLUDE},
        {13, {"ring.wav"}, 0, HELP_CODE_SOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int32_t length = v.page_length;
        help_editor_command(c.command);
        ASSERT_TRUE(help_file_chooser_open());
        std::vector<std::string> listed;
        for (int32_t i = 0; i < help_chooser_count(); ++i)
            listed.push_back(help_chooser_name(i));
        EXPECT_EQ(listed, c.listed);
        // Typing while it is open goes into no page.
        edit_boxes.queue_key('z');
        on_help_editor_key(0);
        EXPECT_EQ(v.page_length, length);
        on_help_chooser_control(c.row);
        EXPECT_FALSE(help_file_chooser_open());
        const int32_t at = v.caret - help_tag_length(c.code);
        ASSERT_GE(at, 0);
        EXPECT_EQ(v.page_text[size_t(at)], c.code);
        const char* named = c.code == HELP_CODE_PIC
                                ? v.picture_names[v.page_text[size_t(at + 1)]].data()
                            : c.code == HELP_CODE_SOUND
                                ? v.sound_names[v.page_text[size_t(at + 1)]].data()
                                : HelpViewer::page_names[v.page_text[size_t(at + 1)]].data();
        EXPECT_EQ(std::string(named), c.listed[size_t(c.row)]);
    }
    // Cancelled: nothing goes in.
    const int32_t length = v.page_length;
    help_editor_command(6);
    on_help_chooser_control(CHOOSER_CANCEL);
    EXPECT_EQ(v.page_length, length);

    // The link's value button chooses another page for the record at the caret.
    v.caret = 4;  // the link record, after the picture's four units
    help_editor_command(32);
    on_help_chooser_control(0);
    EXPECT_EQ(std::string(HelpViewer::page_names[v.page_text[5]].data()), "t.hlp");

    // Save asks for the name, filled with the page's own, and writes the page under it.
    help_editor_command(4);
    EXPECT_STREQ(edit_boxes.field_text(2), "t");
    edit_boxes.set_text("saved");
    on_help_chooser_control(CHOOSER_OK);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "help/saved.hlp"));
    EXPECT_STREQ(HelpViewer::page_names[size_t(v.current_page)].data(), "saved.hlp");
}
