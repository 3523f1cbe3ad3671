#pragma once
// Writes the language file "cr.tex": 260 group offsets, then the strings of every group as
// UTF-16, each ended by a NUL, in a string area of fixed size. Tests use it for their fixtures
// and the data generator for the whole text table.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

class CrTexWriter {
public:
    // Sets string `index` of `group` from UTF-8 text (characters up to U+FFFF).
    void set(int32_t group, int32_t index, std::string_view utf8);
    void set_wide(int32_t group, int32_t index, std::u16string text);
    // Gives a group's characters exactly as they are to stand in the file (NULs included),
    // in place of its strings: for files laid out by hand.
    void set_group_raw(int32_t group, std::u16string characters);

    // Lays the file out. Fails, with the reason in `error`, when a group or index is out of
    // range, when a string other than a group's first is empty or missing (a run of NULs
    // separates strings like one NUL, so such a string would shift every later index), when a
    // string holds a NUL, or when the strings do not fit the area.
    bool build(std::vector<uint8_t>& bytes, std::string& error) const;
    // Builds and writes the file; false with the reason in `error` when either fails.
    bool write(const std::string& path, std::string& error) const;

private:
    std::map<int32_t, std::map<int32_t, std::u16string>> strings_;
    std::map<int32_t, std::u16string> raw_;
    std::string pending_error_;
};

}  // namespace datagen
