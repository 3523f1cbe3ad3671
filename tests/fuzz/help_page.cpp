// Fuzz target: the edition help file, read as the contents page in a panel and in the page editor
// (which keeps includes as records), then laid out and drawn, and its pages listed. Whatever the
// bytes, the page text stays inside its buffer and ends with 0, every record in it is whole, and
// every list index a record holds names an entry of its list.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/input/input.h"
#include "engine/text/text_resources.h"
#include "frontend/help_viewer.h"
#include "tests/fuzz/driver/fuzz_support.h"

namespace {

void check_page_text(const HelpViewer& v) {
    if (v.page_length < 0 || v.page_length >= kHelpPageUnits) std::abort();
    if (v.page_text[size_t(v.page_length)] != 0) std::abort();
    for (int32_t i = 0; i < v.page_length;) {
        const char16_t u = v.page_text[size_t(i)];
        if (u == 0) std::abort();
        const int32_t n = u < 32 ? help_tag_length(u) : 1;
        if (i + n > v.page_length || (n > 1 && v.page_text[size_t(i + n - 1)] != u)) std::abort();
        const int32_t value = n > 1 ? v.page_text[size_t(i + 1)] : 0;
        if ((u == HELP_CODE_LINK || u == HELP_CODE_INCLUDE) && value >= v.page_name_count)
            std::abort();
        if (u == HELP_CODE_SOUND && value >= v.sound_count) std::abort();
        if (u == HELP_CODE_PIC && value >= v.picture_count) std::abort();
        i += n;
    }
}

void read_and_draw(int32_t mode, bool editor) {
    HelpViewer& v = help_viewer;
    v.construct();
    v.mode = mode;
    v.editor = editor ? 1 : 0;
    v.open = v.page_ready = 1;
    v.set_inner_rect(15, 13, 708, 367);
    v.current_page = 0;
    v.parse_page();
    check_page_text(v);
    v.reset_layout();
    if (v.page_height > kHelpLayoutRows + 5) std::abort();
    mouse.x = 100, mouse.y = 60;
    v.draw();
    v.scroll = v.max_scroll();
    v.draw();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::enter_scratch_folder();
    static const bool ready = [] {
        if (mkdir("help", 0700) != 0) std::abort();
        fuzz::set_up_drawing(0x565);
        text_resources.init_fonts();
        return true;
    }();
    (void)ready;
    fuzz::write_input("help/ombrevia_zenlith_help.hlp", data, size);
    read_and_draw(HELP_MODE_PANEL, false);
    read_and_draw(HELP_MODE_VIEW, true);
    // The page editor's chooser lists the file's pages: never more than it has room for, each
    // name ended within its entry.
    static std::array<HelpName, 8> names;
    const int32_t n = help_viewer.list_sections(names);
    if (n < 0 || n > int32_t(names.size())) std::abort();
    for (int32_t i = 0; i < n; ++i)
        if (std::memchr(names[size_t(i)].data(), 0, kHelpNameBytes) == nullptr) std::abort();
    return 0;
}
