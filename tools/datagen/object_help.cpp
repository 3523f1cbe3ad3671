/*
 * Builds the help pages for structures and people as one mark-up string. The main function walks
 * both panel tables, structures first, and wraps each new page name in a section whose heading is
 * derived from that name. One set of names already written serves both walks, so a page shared by
 * several types appears once.
 */
#include "tools/datagen/object_help.h"

#include <cctype>
#include <cstdint>
#include <set>

#include "ui/object_panel_files.h"

namespace datagen {

namespace {

// "st20_quarry.hlp" reads "Quarry", "chimp11_farmer_wheat.hlp" "Farmer wheat".
std::string title_of(const std::string& page) {
    // Without an underscore, npos + 1 wraps to 0 and the title starts at the first character.
    const size_t from = page.find('_') + 1, to = page.rfind('.');
    std::string title = page.substr(from, to - from);
    for (char& c : title)
        if (c == '_') c = ' ';
    if (!title.empty()) title[0] = char(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

std::string object_page(const std::string& page, const char* sketch) {
    std::string text = "<SECTION \"" + page + "\">\n";
    // The section search passes over the stretch up to the first '>' after the tag.
    text += "<-- object -->\n<HEADER>\n";
    if (sketch) text += std::string("<LOADPIC \"") + sketch + "\">\n";
    text += "<\\HEADER>\n<BODY>\n<FONT 16><CENTRE>" + title_of(page);
    text += "<\\CENTRE><NEWPARAGRAPH>\n<FONT 17>";
    // The body refers to the picture loaded in the header, so both tests of sketch must stay in
    // step.
    if (sketch) text += "<PIC 0,LEFT>";
    text += "The panel at the bottom of the screen shows what this one holds and does, and its ";
    text += "buttons give it orders. Close this page to return to the panel.\n<NEWPARAGRAPH>\n";
    text += "<LINK \"help_main.hlp\">Contents<\\LINK>\n<\\BODY>\n<\\SECTION>\n\n";
    return text;
}

}  // namespace

std::string object_help_sections() {
    std::string text;
    std::set<std::string> written;
    for (int32_t type = 0; type < kPanelStructureTypes; ++type) {
        const char* page = structure_help_page(type);
        // The first type that names a page also supplies its sketch; a null page is skipped.
        if (page && written.insert(page).second) text += object_page(page, structure_sketch(type));
    }
    for (int32_t type = 0; type < kPanelChimpTypes; ++type) {
        const PanelFileName page = chimp_help_page(type);
        if (page[0] != 0 && written.insert(page.data()).second)
            text += object_page(page.data(), chimp_sketch(type));
    }
    return text;
}

}  // namespace datagen
