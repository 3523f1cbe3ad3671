/*
 * Turns the built-in text sources into lists of strings, one list per group. load_text_sources
 * empties the table and hands each source to parse_text_group, which cuts it into lines and runs
 * each through utf8_to_utf16 purely as a check, storing the line as UTF-8. The first fault ends
 * the load, with its place left in the error.
 */
#include "tools/datagen/text_sources.h"

bool utf8_to_utf16(std::string_view text, std::u16string& out) {
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        uint32_t code = 0;
        int extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            extra = 2;
        } else {
            return false;  // four-byte forms lie beyond what one UTF-16 unit holds
        }
        // The last continuation byte sits at i + extra, so this keeps the loop below from reading
        // past a cut-off sequence.
        if (extra > 0 && i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        const uint32_t smallest[] = {0, 0x80, 0x800};
        // Refuses overlong forms, such as C0 80 for 0, and surrogate values, which are no
        // characters by themselves.
        if (code < smallest[extra] || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.push_back(static_cast<char16_t>(code));
        i += extra + 1;
    }
    return true;
}

bool parse_text_group(std::string_view source, std::vector<std::string>& strings,
                      TextSourceError& error) {
    strings.clear();
    if (source.empty()) return true;
    // Only one final newline is dropped, so a further blank line at the end is still refused as an
    // empty string.
    if (source.back() == '\n') source.remove_suffix(1);
    int line_number = 0;
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view line = source.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_number;
        if (line.empty() && line_number > 1) {
            error.line = line_number;
            error.message = "empty string after index 0 would shift the later indexes";
            return false;
        }
        for (char c : line) {
            if (static_cast<uint8_t>(c) < 0x20) {
                error.line = line_number;
                error.message = "control character in a string";
                return false;
            }
        }
        std::u16string check;
        if (!utf8_to_utf16(line, check)) {
            error.line = line_number;
            error.message = "not UTF-8 (or beyond U+FFFF)";
            return false;
        }
        strings.emplace_back(line);
        start = end + 1;
    }
    return true;
}

bool load_text_sources(TextSources& texts, TextSourceError& error) {
    for (auto& group : texts)
        group.clear();
    for (const EmbeddedTextGroup& source : embedded_text_groups()) {
        // Set before any check, because parse_text_group fills in only the line and the message.
        error.group = source.group;
        if (source.group < 0 || source.group >= TEXT_GROUP_COUNT) {
            error.message = "group number out of range";
            return false;
        }
        if (!parse_text_group(source.source, texts[source.group], error)) return false;
    }
    // Clears the group number that the loop leaves behind even when nothing went wrong.
    error = {};
    return true;
}
