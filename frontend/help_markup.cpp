// The help mark-up: the font and colour tables, the section search, the word reader, the parser
// that turns a page into page text, and the writer that turns page text back into a page file.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "engine/core/code_page.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/sprite_bank.h"
#include "frontend/help_viewer.h"
#include "platform/os.h"

const std::array<HelpFontRow, 8> kHelpFontTable = {{
    {"Vardelmont 14 aa", 19},
    {"Vardelmont 16 aa", 18},
    {"Vardelmont 24 aa", 17},
    {"Vardelmont 30 aa", 16},
    {"Vardelmont 44 aa", 15},
    {"Vardelmont 14 aa", 19},
    {"Vardelmont 16 aa", 18},
    {"Vardelmont 24 aa", 17},
}};

const std::array<HelpColourRow, kHelpColourCount> kHelpColourTable = {{
    {"BLACK", 0, 0, 0},
    {"WHITE", 255, 250, 204},
    {"RED", 235, 131, 87},
    {"BLUE", 0, 0, 255},
    {"GREEN", 0, 255, 0},
    {"YELLOW", 255, 255, 0},
    {"CYAN", 0, 255, 255},
    {"GREY", 128, 128, 128},
    {"ORANGE", 255, 128, 0},
    {"LIGHTORANGE", 255, 162, 0},
    {"DARKORANGE", 102, 62, 0},
    {"LIGHTBLUE", 32, 144, 255},
}};

namespace {

constexpr int32_t kFontRows = int32_t(kHelpFontTable.size());

int32_t font_row(int32_t font) {
    for (int32_t r = 0; r < kFontRows; ++r)
        if (kHelpFontTable[size_t(r)].font == font) return r;
    return -1;
}

}  // namespace

int32_t help_next_font(int32_t font) {
    const int32_t r = font_row(font);
    if (r < 0) return -1;
    return kHelpFontTable[size_t((r + 1) % kFontRows)].font;
}

int32_t help_prev_font(int32_t font) {
    const int32_t r = font_row(font);
    if (r < 0) return -1;
    return kHelpFontTable[size_t((r + kFontRows - 1) % kFontRows)].font;
}

const char* help_font_name(int32_t font) {
    const int32_t r = font_row(font);
    return r < 0 ? nullptr : kHelpFontTable[size_t(r)].name;
}

int32_t help_next_colour(int32_t index) {
    return index + 1 < kHelpColourCount && index >= -1 ? index + 1 : 0;
}

int32_t help_prev_colour(int32_t index) {
    return index > 0 && index < kHelpColourCount ? index - 1 : kHelpColourCount - 1;
}

int32_t help_tag_length(int32_t code) {
    switch (code) {
        case HELP_CODE_PIC:
            return 4;
        case HELP_CODE_FONT:
        case HELP_CODE_COLOUR:
        case HELP_CODE_LINK:
        case HELP_CODE_LINK_COLOUR:
        case HELP_CODE_SOUND:
        case HELP_CODE_STRING:
        case HELP_CODE_INCLUDE:
            return 3;
        default:
            return 1;
    }
}

// ---- Reading units -----------------------------------------------------------------------

HelpStream& HelpStream::operator=(HelpStream&& other) noexcept {
    if (this != &other) {
        close();
        file_ = other.file_;
        other.file_ = nullptr;
    }
    return *this;
}

int32_t HelpStream::get() {
    if (!file_) return -1;
    const int lo = std::fgetc(file_);
    if (lo == EOF) return -1;
    const int hi = std::fgetc(file_);
    if (hi == EOF) return -1;
    return lo | (hi << 8);
}

void HelpStream::unget() {
    if (file_) std::fseek(file_, -2, SEEK_CUR);
}

void HelpStream::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

namespace {

constexpr char16_t kTab = 9, kLineFeed = 10, kReturn = 13;

bool is_separator(int32_t u) {
    return u == kTab || u == ' ' || u == ',' || u == '=';
}

char16_t lower_unit(char16_t u) {
    return u >= 'A' && u <= 'Z' ? char16_t(u - 'A' + 'a') : u;
}

bool token_is(const HelpToken& t, const char* word) {
    int32_t i = 0;
    for (; word[i]; ++i)
        if (i >= t.length || lower_unit(t.text[size_t(i)]) != char16_t(word[i])) return false;
    return i == t.length;
}

// Leading digits, as the reader of numeric arguments takes them; 0 when there are none.
int32_t token_number(const HelpToken& t) {
    int32_t i = 0;
    bool negative = false;
    if (i < t.length && (t.text[0] == '-' || t.text[0] == '+')) negative = t.text[i++] == '-';
    int64_t value = 0;
    for (; i < t.length && t.text[size_t(i)] >= '0' && t.text[size_t(i)] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (t.text[size_t(i)] - '0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

void token_name(const HelpToken& t, char (&out)[kHelpWordUnits + 1]) {
    CodePage::to_narrow(out, t.text.data(), t.length);
}

bool equal_ignoring_case(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

template <size_t N>
int32_t find_name(const std::array<HelpName, N>& names, int32_t count, const char* name) {
    for (int32_t i = 0; i < count; ++i)
        if (equal_ignoring_case(names[size_t(i)].data(), name)) return i;
    return -1;
}

// Appends a name that is not there yet; -1 when the list is full or the name too long.
template <size_t N>
int32_t add_name(std::array<HelpName, N>& names, int32_t& count, const char* name) {
    const int32_t found = find_name(names, count, name);
    if (found >= 0) return found;
    const size_t length = std::strlen(name);
    if (count >= int32_t(N) || length >= size_t(kHelpNameBytes)) return -1;
    std::memcpy(names[size_t(count)].data(), name, length + 1);
    return count++;
}

}  // namespace

std::array<HelpName, kHelpPageNames> HelpViewer::page_names;

int32_t HelpViewer::find_file(const char* name) const {
    return find_name(page_names, page_name_count, name);
}
int32_t HelpViewer::add_file(const char* name) {
    return add_name(page_names, page_name_count, name);
}
int32_t HelpViewer::find_picture(const char* name) const {
    return find_name(picture_names, picture_count, name);
}
int32_t HelpViewer::add_picture(const char* name) {
    return add_name(picture_names, picture_count, name);
}
int32_t HelpViewer::find_sound(const char* name) const {
    return find_name(sound_names, sound_count, name);
}
int32_t HelpViewer::add_sound(const char* name) {
    return add_name(sound_names, sound_count, name);
}

bool HelpViewer::read_token(HelpStream& stream, HelpToken& token) {
    token.length = 0;
    token.cut = false;
    bool quoted = false;
    auto store = [&token](int32_t u) {
        if (token.length < kHelpWordUnits)
            token.text[size_t(token.length++)] = char16_t(u);
        else
            token.cut = true;
    };
    for (;;) {
        const int32_t u = stream.get();
        if (u < 0) return false;
        if (u == kLineFeed || u == kReturn) continue;
        if (u == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (!is_separator(u) && u != '>')) {
            store(u);
            continue;
        }
        if (u == '>') return true;
        // The word ends at a separator; the run of separators after it goes too, and so does
        // a '>' that ends the tag.
        for (;;) {
            const int32_t v = stream.get();
            if (v < 0) return false;
            if (is_separator(v)) continue;
            if (v != '>') stream.unget();
            return true;
        }
    }
}

bool HelpViewer::walk_sections(HelpStream& stream, bool (*at)(const char* name, void* context),
                               void* context) {
    file_manager.set_path(FILE_TYPE_HELP, kHelpEditionFile);
    stream =
        HelpStream(std::fopen(platform::resolve_path(file_manager.current_path()).c_str(), "rb"));
    if (!stream.is_open()) return false;
    HelpToken word;
    stream.get();  // the byte-order mark
    for (;;) {
        const int32_t u = stream.get();
        if (u < 0) return false;
        if (u != '<') continue;
        if (!read_token(stream, word)) return false;
        if (!token_is(word, "section")) continue;
        if (!read_token(stream, word)) return false;
        char name[kHelpWordUnits + 1];
        token_name(word, name);
        if (!word.cut && at(name, context)) return true;
    }
}

int32_t HelpViewer::list_sections(std::span<HelpName> names) {
    struct Listing {
        std::span<HelpName> names;
        int32_t count;
    } listing{names, 0};
    HelpStream stream(nullptr);
    walk_sections(
        stream,
        [](const char* name, void* context) {
            Listing& l = *static_cast<Listing*>(context);
            if (size_t(l.count) >= l.names.size()) return true;
            std::snprintf(l.names[size_t(l.count++)].data(), kHelpNameBytes, "%s", name);
            return false;
        },
        &listing);
    return listing.count;
}

HelpStream HelpViewer::find_section(const char* page_name) {
    section_found = 0;
    HelpStream stream(nullptr);
    const bool found = walk_sections(
        stream,
        [](const char* name, void* wanted) {
            return equal_ignoring_case(name, static_cast<const char*>(wanted));
        },
        const_cast<char*>(page_name));
    if (!found) return stream;
    // The page text starts after the first '>' that follows the name.
    for (int32_t u = stream.get(); u != '>'; u = stream.get())
        if (u < 0) return stream;
    section_found = 1;
    return stream;
}

bool HelpViewer::has_section(const char* page_name) {
    find_section(page_name);
    return section_found != 0;
}

// ---- Parsing -------------------------------------------------------------------------------

namespace {

struct ParseLevel {
    HelpStream stream;
    std::array<int16_t, kHelpSectionPictures> pictures;  // page picture index, -1 none
    int32_t picture_count;
};

// The walk of one page and its includes into the page text.
class PageParser {
public:
    explicit PageParser(HelpViewer& v) : v_(v) {}
    void run(const char* page_name);

private:
    HelpViewer& v_;
    std::array<ParseLevel, kHelpLevels> levels_;
    int32_t depth_ = 0;
    bool header_ = false, body_ = false, full_ = false;
    HelpToken word_;

    bool next_word() {
        const bool ok = v_.read_token(levels_[size_t(depth_)].stream, word_);
        if (word_.cut) v_.page_fault = "A word of a tag is too long.";
        if (!ok) v_.page_fault = "The page ends inside a tag.";
        return ok;
    }
    bool close_level();
    bool refuse(const char* why) {
        v_.page_fault = why;
        return close_level();
    }
    void put(std::initializer_list<char16_t> units);
    void put_record(char16_t code, int32_t value) { put({code, char16_t(value), code}); }
    // Handles one tag; false when the parse has ended.
    bool keyword();
    bool picture_tag();
    bool include_tag(int32_t page);
    void string_slot(int32_t slot);
};

void PageParser::run(const char* page_name) {
    levels_[0].stream = v_.find_section(page_name);
    if (!v_.section_found) return;
    levels_[0].picture_count = 0;
    for (;;) {
        ParseLevel& level = levels_[size_t(depth_)];
        const int32_t u = level.stream.get();
        if (u < 0) {
            if (!close_level()) return;
            continue;
        }
        if (u == kLineFeed || u == kReturn) continue;
        if (u == '<') {
            if (!next_word()) {
                if (!close_level()) return;
                continue;
            }
            if (!keyword()) return;
            continue;
        }
        if (!body_) continue;
        if (u == 0x2019) {
            put({u'`'});
        } else if (u == 0x201C || u == 0x201D) {
            put({u'"'});
        } else if (u < 32 && u != kTab) {
            // Units below 32 are the codes of the page text: one in the text would start a
            // record that is not there.
            v_.page_fault = "The page holds a control character.";
        } else {
            put({char16_t(u)});
        }
        if (full_) return;
    }
}

bool PageParser::close_level() {
    levels_[size_t(depth_)].stream.close();
    if (depth_ == 0) return false;
    --depth_;
    body_ = true;
    header_ = false;
    return true;
}

void PageParser::put(std::initializer_list<char16_t> units) {
    // A record goes in whole or not at all; the last unit stays 0.
    if (full_ || v_.page_length + int32_t(units.size()) > kHelpPageUnits - 1) {
        full_ = true;
        v_.page_fault = "The page is longer than a page may be.";
        return;
    }
    for (char16_t u : units)
        v_.page_text[size_t(v_.page_length++)] = u;
}

bool PageParser::keyword() {
    const HelpToken& w = word_;
    if (token_is(w, "header") || token_is(w, "\\header")) {
        header_ = token_is(w, "header");
        return true;
    }
    if (token_is(w, "body") || token_is(w, "\\body")) {
        body_ = token_is(w, "body");
        return true;
    }
    if (token_is(w, "\\section")) return close_level();
    if (token_is(w, "loadpic")) {
        if (!header_) return refuse("A picture is loaded outside the page's header.");
        if (!next_word()) return close_level();
        char name[kHelpWordUnits + 1];
        token_name(w, name);
        int32_t entry = -1;
        // A picture name read from the page must name a file of the pictures folder.
        if (FileManager::name_stays_in_folder(name) && sprite_bank.tgx_file_exists(name) &&
            !equal_ignoring_case(name, "st99_dog_cage.tgx")) {
            entry = v_.add_picture(name);
            if (entry < 0) v_.page_fault = "The page loads too many pictures.";
        }
        ParseLevel& level = levels_[size_t(depth_)];
        if (level.picture_count >= kHelpSectionPictures) {
            v_.page_fault = "A section loads too many pictures.";
            return true;
        }
        level.pictures[size_t(level.picture_count++)] = int16_t(entry);
        return true;
    }
    struct Simple {
        const char* word;
        char16_t code;
    };
    static constexpr Simple kSimple[] = {{"\\link", HELP_CODE_LINK_END},
                                         {"newparagraph", HELP_CODE_PARAGRAPH},
                                         {"centre", HELP_CODE_CENTRE},
                                         {"\\centre", HELP_CODE_CENTRE_END}};
    static constexpr Simple kValued[] = {{"font", HELP_CODE_FONT},
                                         {"colour", HELP_CODE_COLOUR},
                                         {"linkcolour", HELP_CODE_LINK_COLOUR}};
    static constexpr Simple kNamed[] = {
        {"link", HELP_CODE_LINK}, {"sound", HELP_CODE_SOUND}, {"include", HELP_CODE_INCLUDE}};
    for (const Simple& s : kSimple) {
        if (!token_is(w, s.word)) continue;
        if (!body_) return refuse("A tag of the body stands outside it.");
        put({s.code});
        return !full_;
    }
    char16_t valued = 0;
    for (const Simple& s : kValued)
        if (token_is(w, s.word)) valued = s.code;
    const bool pic = token_is(w, "pic"), string = token_is(w, "string");
    if (valued || pic || string) {
        if (!body_) return refuse("A tag of the body stands outside it.");
        if (!next_word()) return close_level();
        if (pic) return picture_tag();
        const int32_t n = token_number(w);
        if (string)
            string_slot(n);
        else
            put_record(valued, n);
        return !full_;
    }
    for (const Simple& s : kNamed) {
        if (!token_is(w, s.word)) continue;
        if (!body_) return refuse("A tag of the body stands outside it.");
        if (!next_word()) return close_level();
        char name[kHelpWordUnits + 1];
        token_name(w, name);
        const int32_t index = s.code == HELP_CODE_SOUND ? v_.add_sound(name) : v_.add_file(name);
        if (index < 0) {
            v_.page_fault = s.code == HELP_CODE_SOUND ? "The page names too many sounds."
                                                      : "There are too many help page names.";
            return true;
        }
        if (s.code == HELP_CODE_INCLUDE && !v_.editor) return include_tag(index);
        put_record(s.code, index);
        return !full_;
    }
    // An unknown keyword takes only its own word.
    return true;
}

bool PageParser::picture_tag() {
    ParseLevel& level = levels_[size_t(depth_)];
    const int32_t n = token_number(word_);
    const bool shown = n >= 0 && n < level.picture_count && level.pictures[size_t(n)] != -1;
    const bool more = next_word();
    if (shown) {
        int32_t align = HELP_ALIGN_CENTRE;
        if (more && token_is(word_, "left")) align = HELP_ALIGN_LEFT;
        if (more && token_is(word_, "right")) align = HELP_ALIGN_RIGHT;
        if (more && token_is(word_, "here")) align = HELP_ALIGN_HERE;
        put({HELP_CODE_PIC, char16_t(level.pictures[size_t(n)]), char16_t(align), HELP_CODE_PIC});
        if (full_) return false;
    }
    return more || close_level();
}

bool PageParser::include_tag(int32_t page) {
    if (depth_ + 1 >= kHelpLevels) {
        v_.page_fault = "Pages include each other too deeply.";
        return true;
    }
    ParseLevel& next = levels_[size_t(depth_ + 1)];
    next.stream = v_.find_section(HelpViewer::page_names[size_t(page)].data());
    if (!v_.section_found) {
        next.stream.close();
        return true;
    }
    ++depth_;
    header_ = body_ = false;
    next.picture_count = 0;
    return true;
}

void PageParser::string_slot(int32_t slot) {
    if (v_.mode == HELP_MODE_VIEW) return put_record(HELP_CODE_STRING, slot);
    if (slot < 0 || slot >= kHelpStringSlots || !v_.string_slots[size_t(slot)]) return;
    for (const char16_t* p = v_.string_slots[size_t(slot)]; *p && !full_; ++p) {
        if (*p == kLineFeed)
            put({HELP_CODE_PARAGRAPH});
        else if (*p >= 32)
            put({*p});
    }
}

}  // namespace

void HelpViewer::parse_page() {
    page_text.fill(0);
    page_length = 0;
    page_fault = nullptr;
    if (current_page < 0 || current_page >= page_name_count) return;
    PageParser(*this).run(page_names[size_t(current_page)].data());
    page_text[size_t(page_length)] = 0;
    if (page_fault)
        std::fprintf(stderr, "help page %s: %s\n", page_names[size_t(current_page)].data(),
                     page_fault);
}

// ---- Writing ------------------------------------------------------------------------------

namespace {

void put_ascii(std::vector<uint8_t>& out, const char* text) {
    for (; *text; ++text) {
        out.push_back(uint8_t(*text));
        out.push_back(0);
    }
}

// A name of the page's lists, widened from the code page.
void put_name(std::vector<uint8_t>& out, const char* name) {
    for (; *name; ++name) {
        const char16_t u = CodePage::widen_char(uint8_t(*name));
        out.push_back(uint8_t(u & 0xFF));
        out.push_back(uint8_t(u >> 8));
    }
}

const char* list_name(const HelpName* names, int32_t count, int32_t index) {
    return index >= 0 && index < count ? names[index].data() : "";
}

// The tag a record of the page text is written as.
void put_record_tag(std::vector<uint8_t>& out, const HelpViewer& v, int32_t i) {
    static constexpr const char* kAlign[] = {"LEFT>", "CENTRE>", "RIGHT>", "HERE>"};
    const char16_t u = v.page_text[size_t(i)];
    const int32_t value = v.page_text[size_t(i + 1)];
    char line[64];
    switch (u) {
        case HELP_CODE_PIC:
            std::snprintf(line, sizeof line, "<PIC %d,%s", value,
                          kAlign[v.page_text[size_t(i + 2)] & 3]);
            put_ascii(out, line);
            break;
        case HELP_CODE_FONT:
            std::snprintf(line, sizeof line, "<FONT %d>", value);
            put_ascii(out, line);
            break;
        case HELP_CODE_COLOUR:
            std::snprintf(line, sizeof line, "<COLOUR=%d>", value);
            put_ascii(out, line);
            break;
        case HELP_CODE_LINK_COLOUR:
            std::snprintf(line, sizeof line, "<LINKCOLOUR=%d>", value);
            put_ascii(out, line);
            break;
        case HELP_CODE_STRING:
            std::snprintf(line, sizeof line, "<STRING %d>", value);
            put_ascii(out, line);
            break;
        case HELP_CODE_LINK:
        case HELP_CODE_INCLUDE:
        case HELP_CODE_SOUND:
            put_ascii(out, u == HELP_CODE_LINK      ? "<LINK \""
                           : u == HELP_CODE_INCLUDE ? "<INCLUDE \""
                                                    : "<SOUND \"");
            put_name(out, u == HELP_CODE_SOUND
                              ? list_name(v.sound_names.data(), v.sound_count, value)
                              : list_name(HelpViewer::page_names.data(), v.page_name_count, value));
            put_ascii(out, "\">");
            break;
        case HELP_CODE_LINK_END:
            put_ascii(out, "<\\LINK>");
            break;
        case HELP_CODE_PARAGRAPH:
            put_ascii(out, "\n<NEWPARAGRAPH>\n");
            break;
        case HELP_CODE_CENTRE:
            put_ascii(out, "<CENTRE>");
            break;
        case HELP_CODE_CENTRE_END:
            put_ascii(out, "<\\CENTRE>");
            break;
        default:
            break;
    }
}

}  // namespace

int32_t HelpViewer::write_page() {
    if (current_page < 0 || current_page >= page_name_count) return 0;
    // The page's name came from a page or a chooser: it must stay in the help folder.
    if (!file_manager.set_path_for_outside_name(FILE_TYPE_HELP,
                                                page_names[size_t(current_page)].data()))
        return 0;
    std::vector<uint8_t> out = {0xFF, 0xFE};
    put_ascii(out, "<HEADER>\n");
    for (int32_t i = 0; i < picture_count; ++i) {
        put_ascii(out, "<LOADPIC=\"");
        put_name(out, picture_names[size_t(i)].data());
        put_ascii(out, "\">\n");
    }
    put_ascii(out, "<\\HEADER>\n<BODY>\n");
    for (int32_t i = 0; i < page_length && page_text[size_t(i)] != 0;) {
        const char16_t u = page_text[size_t(i)];
        const int32_t n = help_tag_length(u);
        if (u >= 32 || u == HELP_CODE_TAB || i + n > page_length) {
            out.push_back(uint8_t(u & 0xFF));
            out.push_back(uint8_t(u >> 8));
            ++i;
            continue;
        }
        put_record_tag(out, *this, i);
        i += n;
    }
    put_ascii(out, "\n<\\BODY>\n");
    const std::span<const uint8_t> parts[] = {out};
    return platform::write_file_replacing(file_manager.current_path(), parts) ? 1 : 0;
}

void format_help_tag(const HelpViewer& v, int32_t index, char* out, size_t size) {
    const char16_t code = v.page_text[size_t(index)];
    const int32_t value = index + 1 < v.page_length ? v.page_text[size_t(index + 1)] : 0;
    auto name_of = [&](const HelpName* names, int32_t count) {
        return list_name(names, count, value);
    };
    const char* colour = value < kHelpColourCount ? kHelpColourTable[size_t(value)].name : "";
    static constexpr const char* kAlign[] = {"LEFT>", "CENTRE>", "RIGHT>", "HERE>"};
    switch (code) {
        case HELP_CODE_PIC:
            std::snprintf(
                out, size, "<PIC %d (\"%s\"),%s", value,
                name_of(v.picture_names.data(), v.picture_count),
                kAlign[index + 2 < v.page_length ? v.page_text[size_t(index + 2)] & 3 : 1]);
            return;
        case HELP_CODE_FONT:
            std::snprintf(out, size, "<FONT %d>", value);
            return;
        case HELP_CODE_COLOUR:
            std::snprintf(out, size, "<COLOUR %s>", colour);
            return;
        case HELP_CODE_LINK_COLOUR:
            std::snprintf(out, size, "<LINKCOLOUR %s>", colour);
            return;
        case HELP_CODE_LINK:
        case HELP_CODE_INCLUDE:
            std::snprintf(out, size, code == HELP_CODE_LINK ? "<LINK=\"%s\">" : "<INCLUDE=\"%s\">",
                          name_of(HelpViewer::page_names.data(), v.page_name_count));
            return;
        case HELP_CODE_SOUND:
            std::snprintf(out, size, "<SOUND=\"%s\">",
                          name_of(v.sound_names.data(), v.sound_count));
            return;
        case HELP_CODE_STRING:
            std::snprintf(out, size, "<STRING %d>", value);
            return;
        default:
            break;
    }
    const char* plain = code == HELP_CODE_LINK_END     ? "<\\LINK>"
                        : code == HELP_CODE_PARAGRAPH  ? "<NEWPARAGRAPH>"
                        : code == HELP_CODE_CENTRE     ? "<CENTRE>"
                        : code == HELP_CODE_CENTRE_END ? "<\\CENTRE>"
                        : code == HELP_CODE_TAB        ? "<tab>"
                                                       : "";
    std::snprintf(out, size, "%s", plain);
}
