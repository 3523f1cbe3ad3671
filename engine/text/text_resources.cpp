#include "engine/text/text_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/code_page.h"
#include "platform/os.h"

TextResources text_resources;

namespace {

struct TextOverride {
    int32_t group;
    int32_t index;
    int32_t override_index;  // in TEXT_GROUP_OVERRIDES
};

// A few strings of the older groups were corrected after the table was laid out; their
// replacements live in the overrides group.
constexpr std::array<TextOverride, 12> kOverrides = {{
    {5, 26, 1},
    {5, 27, 0},
    {5, 28, 2},
    {8, 227, 3},
    {8, 260, 4},
    {8, 268, 14},
    {13, 2, 15},
    {79, 413, 13},
    {242, 0, 5},
    {242, 1, 6},
    {242, 2, 7},
    {242, 4, 8},
}};

struct LanguageName {
    std::string_view name;
    int32_t language;
};

// Compared in this order, ignoring case; Polish is tested first because it changes the code page.
constexpr std::array<LanguageName, 6> kLanguageNames = {{
    {"english", LANGUAGE_ENGLISH},
    {"american", LANGUAGE_AMERICAN},
    {"german", LANGUAGE_GERMAN},
    {"french", LANGUAGE_FRENCH},
    {"italian", LANGUAGE_ITALIAN},
    {"SPANISH", LANGUAGE_SPANISH},
}};

bool equals_ignoring_case(const char* text, std::string_view name) {
    for (char expected : name) {
        const char c = *text++;
        if (c == '\0') return false;
        auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
        if (lower(c) != lower(expected)) return false;
    }
    return *text == '\0';
}

// Reads as much of the file as there is; what is missing stays zero, so a short file reads its
// missing tail as NUL characters.
void read_up_to(std::FILE* file, void* destination, size_t bytes) {
    std::memset(destination, 0, bytes);
    (void)std::fread(destination, 1, bytes, file);
}

void convert_area(TextResources& t, const std::vector<char16_t>& wide) {
    CodePage::to_narrow(t.text, wide.data(), kTextChars);
    t.index_strings();
}

}  // namespace

void TextResources::load_language() {
    code_page = 1252;
    underline = 0;
    draw_target = 0;
    loaded = 0;

    word_starts.clear();
    last_nul = -1;
    // Found without regard to case, like every other data file.
    const std::string path = platform::resolve_path("cr.tex");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "texts: %s is missing: every text reads empty\n", path.c_str());
        return;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    if (size < kCrTexBytes)
        std::fprintf(stderr, "texts: %s is damaged: %ld of its %d bytes; the rest reads empty\n",
                     path.c_str(), size, kCrTexBytes);

    std::array<uint8_t, kCrTexOffsetsBytes> offset_bytes;
    read_up_to(file, offset_bytes.data(), offset_bytes.size());
    for (int32_t g = 0; g < kTextGroupCount; ++g) {
        const uint8_t* b = &offset_bytes[size_t(g) * 4];
        group_offsets[g] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                   uint32_t(b[3]) << 24);
    }
    std::vector<uint8_t> area_bytes(size_t(kTextChars) * 2);
    read_up_to(file, area_bytes.data(), area_bytes.size());
    std::fclose(file);

    std::vector<char16_t> wide(kTextChars);
    for (int32_t i = 0; i < kTextChars; ++i)
        wide[i] = char16_t(area_bytes[size_t(i) * 2] | area_bytes[size_t(i) * 2 + 1] << 8);

    // A group ends where the next group above it starts.
    int32_t outside = 0;
    for (int32_t g = 0; g < kTextGroupCount; ++g) {
        if (group_offsets[g] < 0 || group_offsets[g] >= kTextChars) ++outside;
        int32_t end = kTextChars;
        for (int32_t offset : group_offsets)
            if (offset > group_offsets[g] && offset < end) end = offset;
        group_ends[g] = end;
    }
    if (outside > 0)
        std::fprintf(stderr,
                     "texts: %s is damaged: %d groups start outside the text; they read empty\n",
                     path.c_str(), outside);

    convert_area(*this, wide);
    loaded = 1;
    glyph_set = 0;
    language = LANGUAGE_ENGLISH;
    const char* name = get_text(TEXT_GROUP_LANGUAGE, 0);
    if (equals_ignoring_case(name, "polish")) {
        code_page = 1250;
        glyph_set = 1;
        convert_area(*this, wide);
        language = LANGUAGE_POLISH;
    } else {
        for (const LanguageName& entry : kLanguageNames) {
            if (equals_ignoring_case(name, entry.name)) {
                language = entry.language;
                break;
            }
        }
    }

    key_box = 0;
    key_box_offset = 0;
    reset_clip_x();
    line_step_override = 0;
}

const char* TextResources::get_text(int32_t group, int32_t index) const {
    for (const TextOverride& o : kOverrides) {
        if (o.group == group && o.index == index) {
            group = TEXT_GROUP_OVERRIDES;
            index = o.override_index;
            break;
        }
    }
    const char* const empty = &text[kTextChars];
    // Without a table every string is empty.
    if (!loaded || group < 0 || group >= kTextGroupCount) return empty;
    const int32_t start = group_offsets[group];
    if (start < 0 || start >= kTextChars) return empty;

    // String 0 starts at the group's start; each later one where the next run of NULs ends.
    int32_t p = start;
    if (index > 0) {
        const auto next = std::upper_bound(word_starts.begin(), word_starts.end(), start);
        if (word_starts.end() - next < index) return empty;
        p = *(next + (index - 1));
        if (p >= group_ends[group]) return empty;
    }
    // A string that runs on to the end of the area never ended: it is not a string.
    if (p > last_nul) return empty;
    return &text[p];
}

void TextResources::index_strings() {
    // Found once per load, so that a lookup never walks the area (an empty table is one run of
    // 351,000 NULs).
    word_starts.clear();
    last_nul = -1;
    for (int32_t p = 0; p < kTextChars; ++p) {
        if (text[p] == '\0')
            last_nul = p;
        else if (p > 0 && text[p - 1] == '\0')
            word_starts.push_back(p);
    }
}

void TextResources::set_clip_x(int32_t left, int32_t right) {
    clip_left = left;
    clip_right = right;
}

void TextResources::reset_clip_x() {
    set_clip_x(0, kClipRightDefault);
}

FontRecord& TextResources::font(int32_t number) {
    if (number >= 0 && number < FONT_SLOTS) return fonts[size_t(number)];
    // A font number from outside the table reads and writes a blank record of its own.
    static FontRecord none;
    none = {};
    return none;
}

void TextResources::format_integer(int32_t value) {
    std::memset(number_text, 0, sizeof number_text);
    char* out = number_text;
    // Widened so that the most negative value can be negated.
    int64_t magnitude = value;
    if (magnitude < 0) {
        *out++ = '-';
        magnitude = -magnitude;
    } else if (magnitude > 0 && plus_sign) {
        *out++ = '+';
    }
    int32_t digits = 9;
    int64_t limit = 10;
    for (int32_t d = 1; d <= 8; ++d, limit *= 10) {
        if (magnitude <= limit - 1) {
            digits = d;
            break;
        }
    }
    // Nine digits at most: larger values keep their lowest nine.
    for (int32_t i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + magnitude % 10);
        magnitude /= 10;
    }
}
