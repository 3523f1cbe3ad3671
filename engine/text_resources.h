#pragma once
// The text table and fonts. Not built yet beyond the code page the conversions read.
#include <cstdint>

struct TextResources {
    int32_t code_page = 1252;
    void load_language() {}
    void init_fonts() {}
};

extern TextResources text_resources;
