// The edition help file of the stand-in data set, written from the page sources below.
#include "tools/datagen/help_pages.h"

#include <cstdio>

#include "tools/datagen/formats.h"
#include "tools/datagen/mission_help.h"
#include "tools/datagen/object_help.h"
#include "tools/datagen/text_sources.h"

namespace datagen {

namespace {

// Holds the help pages as mark-up in a table and turns them into the bytes of one help file. The
// page table is joined into a single UTF-8 string, each page wrapped in section tags, and the
// mission and object sections follow it. That string is converted to UTF-16 and split into bytes
// behind a byte-order mark, and the result is written below the given folder. An empty byte vector
// is the failure signal between building and writing. Nothing is kept between calls, so the
// functions can be called in any order.
struct HelpPageSource {
    // Goes unchanged between the quotes of the section tag. The LINK tags in the page texts spell
    // the same names, so renaming a page means changing the links to it as well.
    const char* name;
    // It has no closing section tag, since help_file_bytes adds one. The strings are raw, so line
    // breaks, tabs and single backslashes reach the file as typed.
    const char* text;  // the section's text after its opening tag, in the help mark-up
};

// Each section tag is followed by a comment tag: the section search discards the stretch up to
// the first '>' after the tag, so the page's own header comes after it.
const HelpPageSource kPages[] = {
    {"help_main.hlp", R"(<-- contents -->
<HEADER>
<LOADPIC "house_sketch.tgx">
<\HEADER>
<BODY>
<FONT 15><CENTRE>Help<\CENTRE><NEWPARAGRAPH>
<FONT 17><PIC 0,LEFT>Welcome to the help pages. Each line below leads to a page of its own; click
 a name to read it, and use Back to return here. The arrows beside the page, the wheel, the arrow
 keys and the page keys scroll a page that is longer than its box.
<NEWPARAGRAPH>
<LINKCOLOUR 9><LINK "help_building.hlp">Building your castle<\LINK>
<NEWPARAGRAPH>
<LINK "help_economy.hlp">Food, goods and gold<\LINK>
<NEWPARAGRAPH>
<LINK "help_military.hlp">Troops and sieges<\LINK>
<NEWPARAGRAPH>
<LINK "help_keys.hlp">Keys and the mouse<\LINK>
<NEWPARAGRAPH>
<FONT 18><COLOUR 7>Escape or Close leaves the help pages and returns to the game.
<\BODY>
)"},
    {"help_building.hlp", R"(<-- building -->
<HEADER>
<LOADPIC "woodcutter_hut_sketch.tgx">
<LOADPIC "bakery_sketch.tgx">
<\HEADER>
<BODY>
<FONT 16><CENTRE>Building your castle<\CENTRE><NEWPARAGRAPH>
<FONT 17><PIC 0,RIGHT>Pick a building from the build menu at the bottom of the screen, then
 click on the map where it should stand. A green outline shows that the site is free; a red one
 that something is in the way. Walls, stairs and ditches are dragged from one end to the other.
<NEWPARAGRAPH>
Every building costs goods and sometimes gold, taken from your stores when it is placed. Pull
 down what you no longer need with the demolish tool: half of its goods come back.
<NEWPARAGRAPH>
Workers walk from the keep to every new workplace. A building without a worker stands idle,
 so keep your people content and your houses many.
<NEWPARAGRAPH>
<PIC 1,here> A bakery turns flour into bread.
<NEWPARAGRAPH>
<LINK "help_economy.hlp">Read on: food, goods and gold<\LINK>
<NEWPARAGRAPH>
<LINK "help_main.hlp">Contents<\LINK>
<\BODY>
)"},
    {"help_economy.hlp", R"(<-- economy -->
<HEADER>
<LOADPIC "mill_sketch.tgx">
<\HEADER>
<BODY>
<FONT 16><CENTRE>Food, goods and gold<\CENTRE><NEWPARAGRAPH>
<FONT 17>Your people eat from the granary. Larger rations make them happier, smaller ones save
 food; with none left they grow angry and leave. Click the granary to set the rations.
<NEWPARAGRAPH>
<PIC 0,CENTRE>Raw goods go to the stockpile: wood, stone, iron and pitch. Workshops turn them into weapons,
 which the armoury keeps until the barracks needs them.
<NEWPARAGRAPH>
Gold comes from tax, set at the keep, and from the market, where goods are bought and sold.
 High taxes bring gold but cost popularity.
<NEWPARAGRAPH>
<LINK "help_military.hlp">Read on: troops and sieges<\LINK>
<NEWPARAGRAPH>
<LINK "help_main.hlp">Contents<\LINK>
<\BODY>
)"},
    {"help_military.hlp", R"(<-- military -->
<HEADER>
<LOADPIC "chimp22_archer.tgx">
<LOADPIC "chimp28_knight.tgx">
<\HEADER>
<BODY>
<FONT 16><CENTRE>Troops and sieges<\CENTRE><NEWPARAGRAPH>
<FONT 17><PIC 0,LEFT>Archers shoot from walls and towers; the higher they stand, the further they
 reach. Spearmen and pikemen hold the gates, swordsmen break through them.
<NEWPARAGRAPH>
<PIC 1,RIGHT>Knights need horses from the stables as well as their arms and armour. They ride
 quickly and strike hard.
<NEWPARAGRAPH>
Select troops with a click or by dragging a box around them, then click where they should go.
 The troop panel gives them their stance and orders.
<NEWPARAGRAPH>
<LINK "help_keys.hlp">Read on: keys and the mouse<\LINK>
<NEWPARAGRAPH>
<LINK "help_main.hlp">Contents<\LINK>
<\BODY>
)"},
    {"help_keys.hlp", R"(<-- keys -->
<HEADER>
<\HEADER>
<BODY>
<FONT 16><CENTRE>Keys and the mouse<\CENTRE><NEWPARAGRAPH>
<FONT 17>Arrows	scroll the map
<NEWPARAGRAPH>
Escape	opens the game menu
<NEWPARAGRAPH>
P	pauses the game
<NEWPARAGRAPH>
Tab	hides the bottom panel
<NEWPARAGRAPH>
Control and a digit	makes the selection a group
<NEWPARAGRAPH>
<COLOUR 8>The wheel jumps between your chief buildings; the right button held and dragged turns,
 tilts and zooms the view.
<NEWPARAGRAPH>
<COLOUR 1><LINK "help_main.hlp">Contents<\LINK>
<\BODY>
)"},
    {"credits.hlp", R"(<-- credits -->
<HEADER>
<\HEADER>
<BODY>
<FONT 15><CENTRE>Vardelmont Ombrevia<\CENTRE><NEWPARAGRAPH>
<FONT 17><CENTRE>A game of castles, built piece by piece<\CENTRE><NEWPARAGRAPH>
<NEWPARAGRAPH>
<FONT 16><CENTRE>Design<\CENTRE><NEWPARAGRAPH>
<FONT 17><CENTRE>The game's designers<\CENTRE><NEWPARAGRAPH>
<NEWPARAGRAPH>
<FONT 16><CENTRE>Programming<\CENTRE><NEWPARAGRAPH>
<FONT 17><CENTRE>The game's engineers<\CENTRE><NEWPARAGRAPH>
<NEWPARAGRAPH>
<FONT 16><CENTRE>Pictures and sounds<\CENTRE><NEWPARAGRAPH>
<FONT 17><CENTRE>Drawn and made by the data generator<\CENTRE><NEWPARAGRAPH>
<NEWPARAGRAPH>
<FONT 16><CENTRE>Testing<\CENTRE><NEWPARAGRAPH>
<FONT 17><CENTRE>Every player who tried it<\CENTRE><NEWPARAGRAPH>
<NEWPARAGRAPH>
<FONT 18><CENTRE>Thank you for playing.<\CENTRE>
<\BODY>
)"},
};

}  // namespace

// The names come from kPages alone, in table order, which is also the order in which
// help_file_bytes writes these pages ahead of the mission and object sections.
std::vector<std::string> help_page_names() {
    std::vector<std::string> names;
    for (const HelpPageSource& p : kPages)
        names.emplace_back(p.name);
    return names;
}

// Works on UTF-8 text until all sections are joined, then converts once, so a single check covers
// the table's pages and the appended sections alike.
std::vector<uint8_t> help_file_bytes() {
    std::string text;
    for (const HelpPageSource& p : kPages) {
        // The tag ends with a line break, so the page's opening comment tag starts on the line
        // right after it.
        text += "<SECTION \"";
        text += p.name;
        text += "\">\n";
        text += p.text;
        // In this ordinary literal the doubled backslash yields one, matching the single backslash
        // of the closing tags in the raw page texts.
        text += "<\\SECTION>\n\n";
    }
    // These two strings are appended as they come; no section tags are put around them here,
    // unlike the pages above.
    text += mission_help_sections();
    text += object_help_sections();
    std::u16string units;
    // Text that does not convert gives up the whole file rather than one page. The empty result
    // cannot be mistaken for success, which holds at least the two bytes of the mark.
    if (!utf8_to_utf16(text, units)) return {};
    // The byte-order mark U+FEFF, low byte first.
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t u : units) {
        // Low byte, then high byte, whatever the byte order of the machine running this: the
        // letter H, U+0048, becomes 48 00. A character beyond U+FFFF arrives as two units and
        // takes four bytes.
        bytes.push_back(uint8_t(u & 0xFF));
        bytes.push_back(uint8_t(u >> 8));
    }
    return bytes;
}

// The folder is joined with a slash, so it is given without one at its end; write_file makes the
// help folder when needed.
bool write_help_pages(const std::string& folder) {
    const std::string path = folder + "/help/ombrevia_zenlith_help.hlp";
    const std::vector<uint8_t> bytes = help_file_bytes();
    // The empty test comes first, so after a failed conversion write_file is not called and a help
    // file from an earlier run is not replaced by an empty one. Both failures print the same
    // message.
    if (bytes.empty() || !write_file(path, bytes)) {
        std::fprintf(stderr, "ombrevia-data: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace datagen
