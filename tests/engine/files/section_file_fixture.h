#pragma once
// A clean game in a folder of its own: the program folder is a fresh temporary folder and the
// documents folder another, so that tests of files and section files touch nothing else. Also a
// builder of section files byte by byte, for files the writer would never make.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"

using Bytes = std::vector<uint8_t>;

class FileTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TempFolder> temp_;
    std::string root_;       // the temporary folder holding both
    std::string program_;    // the working folder
    std::string documents_;  // $XDG_DOCUMENTS_DIR
    std::string old_cwd_;
};

void write_bytes(const std::string& path, const Bytes& bytes);
Bytes read_bytes(const std::string& path);

void put32(Bytes& b, int32_t v);
void set32(Bytes& b, size_t at, int32_t v);
Bytes packed_block(const Bytes& raw);

struct FileEntry {
    int32_t id;
    bool packed;
    Bytes raw;
};

// A section file: optional marker and header blocks, a directory (3036 or 2036) and the data.
struct BuiltFile {
    Bytes bytes;
    size_t directory_at;
    // Offsets of the directory's fields within bytes.
    size_t field(size_t directory_offset) const { return directory_at + directory_offset; }
    size_t raw_size_at(int32_t i) const { return field(32 + 4 * size_t(i)); }
    size_t stored_size_at(int32_t i, int32_t entries = 150) const {
        return field(32 + 4 * size_t(entries) + 4 * size_t(i));
    }
    size_t offset_at(int32_t i, int32_t entries = 150) const {
        return field(32 + 16 * size_t(entries) + 4 * size_t(i));
    }
    size_t data_at() const;
};

BuiltFile build_section_file(const std::vector<FileEntry>& entries, bool with_header = true,
                             const std::vector<Bytes>& header_blocks = {},
                             int32_t directory_size = 3036);
