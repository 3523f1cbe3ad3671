// Fuzz target: the text table "cr.tex" (an input shorter than the table reads its tail as NULs).
// Every lookup, in and out of range, gives a string that ends inside the text area.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/text/text_resources.h"
#include "tests/fuzz/driver/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_folder();
    fuzz::write_input("cr.tex", data, size);
    static TextResources& t = text_resources;
    t.load_language();
    const char* begin = t.text;
    const char* end = t.text + kTextChars + 1;
    for (int32_t group = -1; group <= kTextGroupCount; ++group) {
        for (int32_t index : {0, 1, 2, 7, 40, 1000, 1 << 30}) {
            const char* s = t.get_text(group, index);
            if (s < begin || s >= end || !std::memchr(s, 0, size_t(end - s))) std::abort();
        }
    }
    return 0;
}
