/*
 * Cuts file names at their first dot, searches text for a word and formats strings. The extension
 * helpers write into the caller's buffer, which must have room for the result and its terminator;
 * the others work on strings of their own.
 */
#include "engine/core/strings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The first dot counts, not the last: "a.b.c" has a stem of length 1.
size_t stem_length(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot ? size_t(dot - name) : std::strlen(name);
}

std::string lower_ascii(const char* s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool is_separator(char c) {
    return c == '\0' || c == ' ' || c == '.' || (c >= '1' && c <= '9');
}

}  // namespace

void strip_extension(const char* name, char* destination) {
    size_t n = stem_length(name);
    // memmove lets the destination be the name itself.
    std::memmove(destination, name, n);
    destination[n] = '\0';
}

void replace_extension(const char* name, char* destination, const char* extension) {
    size_t n = stem_length(name);
    std::memmove(destination, name, n);
    destination[n] = '.';
    std::strcpy(destination + n + 1, extension);
}

bool contains_word(const char* text_in, const char* word_in) {
    const std::string text = lower_ascii(text_in);
    const std::string word = lower_ascii(word_in);
    const long d = long(text.size()) - long(word.size());
    if (d < 0) return false;
    const bool at_start = text.compare(0, word.size(), word) == 0;
    if (d <= 1) return at_start;
    // c_str keeps a terminator past the end, which counts as a separator.
    const char* t = text.c_str();
    if (at_start && is_separator(t[word.size()])) return true;
    for (long p = 1; p <= d; ++p) {
        if (t[p] != ' ') continue;
        // Later spaces lie even nearer the end, so the word cannot fit after them either.
        if (size_t(p) + 1 + word.size() > text.size()) break;
        // For "big bob2" and "bob", the space at 3 puts the match at 4, and the '2' at 7 ends the
        // word.
        if (text.compare(size_t(p) + 1, word.size(), word) == 0 &&
            is_separator(t[size_t(p) + 1 + word.size()]))
            return true;
    }
    return false;
}

std::string format_text(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list measure;
    // The measuring pass uses up its argument list, so the writing pass needs a separate one.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, pattern, measure);
    va_end(measure);
    std::string text(size_t(std::max(length, 0)), '\0');
    // The extra byte is the string's own terminator. A failed measurement gives an empty string.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, pattern, args);
    va_end(args);
    return text;
}
