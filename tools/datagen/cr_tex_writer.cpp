#include "tools/datagen/cr_tex_writer.h"

#include <cstdio>

#include "engine/text_resources.h"

namespace datagen {

namespace {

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

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const uint8_t lead = uint8_t(utf8[i]);
        size_t extra = 0;
        uint32_t code = lead;
        if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            code = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        }
        bool ok = lead < 0x80 || (lead >= 0xC0 && lead < 0xF8);
        for (size_t k = 1; ok && k <= extra; ++k) {
            if (i + k >= utf8.size() || (uint8_t(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            code = code << 6 | (uint8_t(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

void CrTexWriter::set(int32_t group, int32_t index, std::string_view utf8) {
    set_wide(group, index, utf8_to_utf16(utf8));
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
        offsets[size_t(g)] = int32_t(area.size());
        if (auto raw = raw_.find(g); raw != raw_.end()) {
            area += raw->second;
            continue;
        }
        auto group = strings_.find(g);
        if (group == strings_.end()) {
            area.push_back(u'\0');  // an empty string 0, so the group does not start the next
            continue;
        }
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
    bytes.assign(size_t(kCrTexBytes), 0);
    for (int32_t g = 0; g < kTextGroupCount; ++g)
        put_i32(bytes, size_t(g) * 4, offsets[size_t(g)]);
    for (size_t i = 0; i < area.size(); ++i)
        put_u16(bytes, size_t(kCrTexOffsetsBytes) + i * 2, area[i]);
    return true;
}

bool CrTexWriter::write(const std::string& path, std::string& error) const {
    std::vector<uint8_t> bytes;
    if (!build(bytes, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace datagen
