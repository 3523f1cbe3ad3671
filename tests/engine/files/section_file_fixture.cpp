/*
 * Gives tests a throwaway pair of folders and the means to lay out section files by hand. SetUp
 * enters the program folder, so relative names in tests land there. build_section_file appends
 * marker, header blocks, directory and data in that order; a test can then change the finished
 * bytes with set32 at positions that BuiltFile computes.
 */
#include "tests/engine/files/section_file_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/files/compressor.h"
#include "engine/files/section_file.h"

void FileTest::SetUp() {
    GameTest::SetUp();
    temp_ = std::make_unique<TempFolder>("files");
    ASSERT_FALSE(temp_->path().empty());
    root_ = temp_->path();
    program_ = root_ + "/program";
    documents_ = root_ + "/documents";
    std::filesystem::create_directories(program_);
    std::filesystem::create_directories(documents_);
    old_cwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(program_);
    setenv("XDG_DOCUMENTS_DIR", documents_.c_str(), 1);
}

void FileTest::TearDown() {
    // Leave the folder before temp_ lets go of it, so the process does not keep a working folder
    // that may be gone.
    std::filesystem::current_path(old_cwd_);
    unsetenv("XDG_DOCUMENTS_DIR");
    temp_.reset();
    GameTest::TearDown();
}

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this function only; the calling test runs on.
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

Bytes read_bytes(const std::string& path) {
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file gives the same empty result as an empty one.
    if (!f) return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

// Little-endian byte by byte, as the files store it. (A range insert at the end reads to g++ 12
// at -O3 as a write past the grown buffer.)
void put32(Bytes& b, int32_t v) {
    for (int k = 0; k < 4; ++k)
        b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

// Overwrites in place and never grows b: at + 4 must not pass its end.
void set32(Bytes& b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}

Bytes packed_block(const Bytes& raw) {
    Bytes block(Compressor::packed_bound(raw.size()));
    // Shrinks the worst-case buffer to the size compress returns.
    block.resize(size_t(compressor.compress(raw, block)));
    return block;
}

size_t BuiltFile::data_at() const {
    int32_t size;
    std::memcpy(&size, bytes.data() + directory_at, 4);
    return directory_at + size_t(size);
}

BuiltFile build_section_file(const std::vector<FileEntry>& entries, bool with_header,
                             const std::vector<Bytes>& header_blocks, int32_t directory_size) {
    BuiltFile file;
    Bytes& b = file.bytes;
    if (with_header) {
        put32(b, -1);
        for (const Bytes& block : header_blocks) {
            put32(b, int32_t(block.size()));
            b.insert(b.end(), block.begin(), block.end());
        }
        put32(b, 0);
    }
    file.directory_at = b.size();
    // Five columns of 150 slots make 32 + 5 * 4 * 150 + 4 = 3036 bytes; 100 slots make 2036. The
    // entries must fit the slots.
    size_t slots = directory_size == 2036 ? 100 : 150;
    Bytes data;
    std::vector<int32_t> raw_sizes(slots), stored(slots), ids(slots), packing(slots),
        offsets(slots);
    for (size_t i = 0; i < entries.size(); ++i) {
        const FileEntry& e = entries[i];
        Bytes stored_bytes = e.packed ? packed_block(e.raw) : e.raw;
        raw_sizes[i] = int32_t(e.raw.size());
        stored[i] = int32_t(stored_bytes.size());
        ids[i] = e.id;
        packing[i] = e.packed ? 1 : 0;
        // Offsets count from the start of the data, so the first is 0.
        offsets[i] = int32_t(data.size());
        data.insert(data.end(), stored_bytes.begin(), stored_bytes.end());
    }
    put32(b, directory_size);
    put32(b, int32_t(data.size()));
    put32(b, int32_t(entries.size()));
    put32(b, 172);
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    for (auto* column : {&raw_sizes, &stored, &ids, &packing, &offsets}) {
        for (int32_t v : *column)
            put32(b, v);
    }
    put32(b, 0);
    b.insert(b.end(), data.begin(), data.end());
    return file;
}
