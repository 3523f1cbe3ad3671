/*
 * Collects strings by group and index, then lays them out as one block of fixed size: a table of
 * group offsets followed by a UTF-16 character area. The setters return nothing, so the first bad
 * call is kept in a pending error, which is never cleared and makes every later build fail. Set
 * all strings first, then call write, which runs build and puts the bytes on disk.
 */
#include "tools/datagen/cr_tex_writer.h"

#include <cstdio>

#include "engine/text/text_resources.h"
#include "tools/datagen/text_sources.h"

namespace datagen {

namespace {

// Stores the low byte first whatever the host's byte order: 0x20AC becomes AC 20. The vector must
// already reach past at + 1, since nothing grows here.
void put_u16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

void put_i32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    const uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

void CrTexWriter::set(int32_t group, int32_t index, std::string_view utf8) {
    std::u16string wide;
    if (!utf8_to_utf16(utf8, wide)) {
        if (pending_error_.empty())
            pending_error_ = "string (" + std::to_string(group) + ", " + std::to_string(index) +
                             ") is not UTF-8 the table can hold";
        return;
    }
    set_wide(group, index, std::move(wide));
}

void CrTexWriter::set_wide(int32_t group, int32_t index, std::u16string text) {
    if (group < 0 || group >= kTextGroupCount || index < 0) {
        if (pending_error_.empty())
            pending_error_ = "string (" + std::to_string(group) + ", " + std::to_string(index) +
                             ") is outside the table";
        return;
    }
    strings_[group][index] = std::move(text);
}

void CrTexWriter::set_group_raw(int32_t group, std::u16string characters) {
    if (group < 0 || group >= kTextGroupCount) {
        if (pending_error_.empty())
            pending_error_ = "group " + std::to_string(group) + " is outside the table";
        return;
    }
    raw_[group] = std::move(characters);
}

bool CrTexWriter::build(std::vector<uint8_t>& bytes, std::string& error) const {
    if (!pending_error_.empty()) {
        error = pending_error_;
        return false;
    }
    std::u16string area;
    std::vector<int32_t> offsets(kTextGroupCount, 0);
    for (int32_t g = 0; g < kTextGroupCount; ++g) {
        // Offsets count characters, not bytes. If group 0 holds "a" and "bc", the area is a, NUL,
        // b, c, NUL and group 1 starts at 5.
        offsets[size_t(g)] = int32_t(area.size());
        // Raw characters win over strings set for the same group. No NUL is added, so they must
        // bring their own.
        if (auto raw = raw_.find(g); raw != raw_.end()) {
            area += raw->second;
            continue;
        }
        auto group = strings_.find(g);
        if (group == strings_.end()) {
            area.push_back(u'\0');  // an empty string 0, so the group does not start the next
            continue;
        }
        // A group enters strings_ only together with a string, so its map is never empty here and
        // the last key is the highest index.
        const int32_t last = group->second.rbegin()->first;
        for (int32_t i = 0; i <= last; ++i) {
            auto s = group->second.find(i);
            const std::u16string text = s == group->second.end() ? std::u16string() : s->second;
            const std::string where =
                "string (" + std::to_string(g) + ", " + std::to_string(i) + ")";
            if (i > 0 && text.empty()) {
                error = where + " is empty or missing; only a group's first string may be empty";
                return false;
            }
            if (text.find(u'\0') != std::u16string::npos) {
                error = where + " holds a NUL";
                return false;
            }
            area += text;
            area.push_back(u'\0');
        }
    }
    if (area.size() > size_t(kTextChars)) {
        error = "the strings take " + std::to_string(area.size()) + " characters; the area holds " +
                std::to_string(kTextChars);
        return false;
    }
    // The output is touched only after every check has passed. The zero fill leaves the unused
    // tail of the area as NULs.
    bytes.assign(size_t(kCrTexBytes), 0);
    for (int32_t g = 0; g < kTextGroupCount; ++g)
        put_i32(bytes, size_t(g) * 4, offsets[size_t(g)]);
    for (size_t i = 0; i < area.size(); ++i)
        put_u16(bytes, size_t(kCrTexOffsetsBytes) + i * 2, area[i]);
    return true;
}

bool CrTexWriter::write(const std::string& path, std::string& error) const {
    std::vector<uint8_t> bytes;
    // Building comes before opening, so a rejected table leaves a file already at this path as it
    // was.
    if (!build(bytes, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts as much as that of
    // fwrite.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace datagen
