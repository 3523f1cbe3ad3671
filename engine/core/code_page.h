#pragma once
// Conversions between UTF-16 and the single-byte code page of the installed language (1252 for
// western languages, 1250 for central European ones), as the text object reports it.
#include <cstdint>

struct CodePage {
    // Both convert the whole string including its terminator.
    static void to_narrow_string(char* destination, const char16_t* source);
    static void to_wide_string(char16_t* destination, const char* source);
    // Convert n characters and terminate.
    static void to_narrow(char* destination, const char16_t* source, int32_t n);
    static void to_wide(char16_t* destination, const char* source, int32_t n);
    static uint8_t narrow_char(char16_t c);
    static char16_t widen_char(uint8_t c);

    // The same in an explicit code page; any page other than 1250 is taken as 1252.
    static uint8_t narrow_char_in(int32_t code_page, char16_t c);
    static char16_t widen_char_in(int32_t code_page, uint8_t c);
};
