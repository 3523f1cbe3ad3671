#pragma once
// The wording of the text table, kept as editable text files (tools/datagen/text/group_NNN.txt,
// one string a line in index order, line 1 = index 0) and built into the generator.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int TEXT_GROUP_COUNT = 260;

// One group's source as it is built into the program.
struct EmbeddedTextGroup {
    int group;
    std::string_view source;
};
const std::vector<EmbeddedTextGroup>& embedded_text_groups();

// Strings of every group in index order, UTF-8. A group without a source file is empty.
using TextSources = std::array<std::vector<std::string>, TEXT_GROUP_COUNT>;

struct TextSourceError {
    int group = -1;
    int line = 0;  // 1-based line of the source, 0 when the whole group is at fault
    std::string message;
};

// Splits one group's source into its strings. An empty line after the first would read as a
// run of NULs in the table and shift every later index, so it is refused, as are control
// characters and text that is not UTF-8. Returns false and fills `error` on a fault.
bool parse_text_group(std::string_view source, std::vector<std::string>& strings,
                      TextSourceError& error);

// All groups from the built-in sources. Returns false with the first fault found.
bool load_text_sources(TextSources& texts, TextSourceError& error);

// UTF-8 to UTF-16 code units; false on a malformed sequence or a character beyond U+FFFF.
bool utf8_to_utf16(std::string_view text, std::u16string& out);
