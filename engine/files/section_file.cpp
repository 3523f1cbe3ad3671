#include "engine/files/section_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/compressor.h"
#include "engine/files/file_manager.h"
#include "engine/files/map_titles.h"
#include "platform/os.h"

SectionFile section_file;
SectionFileHooks section_file_hooks;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kMarker = -1;
constexpr int32_t kHeaderBlocks = 6;
constexpr int32_t kBlock2TitleBytes = 8;
constexpr int32_t kBlock3Length = 8;
constexpr int32_t kBlock4Length = 28;
constexpr int32_t kBlock5Length = 1017;
constexpr int32_t kBlock5OptionFrom = 93;  // shorter blocks carry no scenario option
constexpr int32_t kBlock6Length = 80;

// ---- Reading checked values out of a file's bytes -----------------------------------------

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool int32(int32_t& value) {
        if (left() < 4) return false;
        std::memcpy(&value, bytes_.data() + at_, 4);
        at_ += 4;
        return true;
    }
    bool take(size_t n, std::span<const uint8_t>& out) {
        if (left() < n) return false;
        out = bytes_.subspan(at_, n);
        at_ += n;
        return true;
    }
    size_t left() const { return bytes_.size() - at_; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

int32_t field32(std::span<const uint8_t> b, size_t offset) {
    int32_t value;
    std::memcpy(&value, b.data() + offset, 4);
    return value;
}

}  // namespace

// A header as read: its values, and its two packed blocks still inside the file's bytes.
struct RawHeader {
    SectionHeader values;
    std::span<const uint8_t> thumbnail;
    std::span<const uint8_t> description;
};

namespace {

// Reads the header blocks that follow the marker, up to and including the end-of-header zero.
SectionError read_header_blocks(Reader& in, RawHeader& raw) {
    SectionHeader& h = raw.values;
    for (;;) {
        int32_t length;
        if (!in.int32(length)) return SectionError::truncated;
        if (length == 0) return SectionError::none;
        if (h.blocks == kHeaderBlocks || length < 0 || length > kHeaderScratchSize) {
            return SectionError::bad_header;
        }
        std::span<const uint8_t> b;
        if (!in.take(size_t(length), b)) return SectionError::truncated;
        switch (++h.blocks) {
            case 1:
                raw.thumbnail = b;
                break;
            case 2:
                if (length < kBlock2TitleBytes) return SectionError::bad_header;
                h.has_title = field32(b, 0);
                h.title_number = field32(b, 4);
                raw.description = b.subspan(kBlock2TitleBytes);
                break;
            case 3:
                if (length < kBlock3Length) return SectionError::bad_header;
                h.save_turn = field32(b, 0);
                h.save_checksum = field32(b, 4);
                break;
            case 4:
                if (length < kBlock4Length) return SectionError::bad_header;
                h.is_multiplayer = field32(b, 0);
                for (size_t i = 0; i < 5; ++i)
                    h.player_options[i] = field32(b, 4 + 4 * i);
                h.player_count = field32(b, 24);
                break;
            case 5: {
                if (length < 4 || length > kBlock5Length) return SectionError::bad_header;
                h.list_category = field32(b, 0);
                if ((h.has_type = length > 4 && length >= 8)) h.scenario_type = field32(b, 4);
                if ((h.has_kind = length > 8 && length >= 12)) h.map_kind = field32(b, 8);
                if ((h.has_name = length > 12)) {
                    size_t n = length > 16 ? size_t(length - 16) : 0;
                    std::memcpy(h.map_name.data(), b.data() + 12, n);
                    h.map_name.back() = 0;
                }
                if ((h.has_option = length >= kBlock5OptionFrom)) {
                    h.scenario_option = field32(b, size_t(length - 4));
                }
                break;
            }
            case 6:
                if (length < 4 || (length > 12 && length < kBlock6Length)) {
                    return SectionError::bad_header;
                }
                h.king_of_the_hill = field32(b, 0);
                if ((h.has_template = length >= 8)) h.template_flag = field32(b, 4);
                if ((h.has_setup = length >= 12)) h.setup_option = field32(b, 8);
                if ((h.has_presets = length > 12)) {
                    h.multiplayer_option = field32(b, 12);
                    std::memcpy(h.preset_slots.data(), b.data() + 16, sizeof h.preset_slots);
                }
                break;
        }
    }
}

// Expands a packed header block into its place; any refusal makes the header damaged.
SectionError expand_block(std::span<const uint8_t> block, std::span<uint8_t> place) {
    std::fill(place.begin(), place.end(), uint8_t(0));
    if (compressor.decompress(block, place) < 0) return SectionError::damaged_section;
    return SectionError::none;
}

// The most section data a reader takes: the work buffer, or more when the list's sections may
// pack into more (a busy game's save), so that everything the writer makes can be read back.
size_t data_limit(std::span<const SectionRow> list) {
    size_t bound = 0;
    int32_t n = 0;
    for (const SectionRow& row : list) {
        if (!row.destination || n == kMaxSections) break;
        if (row.skip) continue;
        bound += row.packed() ? Compressor::packed_bound(size_t(row.size)) : size_t(row.size);
        ++n;
    }
    return std::max(bound, size_t(kWorkBufferSize));
}

bool read_whole_file(const char* path, size_t limit, Bytes& bytes) {
    std::FILE* f = std::fopen(platform::resolve_path(path).c_str(), "rb");
    if (!f) return false;
    // Sized once from the file's length, so a map is not regrown and copied chunk by chunk; a
    // file that is not what its length said (one still being written) is read to its end all
    // the same.
    size_t expected = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long length = std::ftell(f);
        if (length > 0) expected = std::min(size_t(length), limit);
    }
    std::rewind(f);
    bytes.resize(expected);
    size_t got = expected ? std::fread(bytes.data(), 1, expected, f) : 0;
    bytes.resize(got);
    uint8_t chunk[65536];
    size_t n;
    while (got == expected && bytes.size() < limit &&
           (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + std::min(n, limit - bytes.size()));
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

size_t header_limit() {
    return 4 + (kHeaderBlocks + 1) * 4 + kHeaderBlocks * kHeaderScratchSize;
}

const SectionRow* find_row(std::span<const SectionRow> list, int32_t id) {
    for (const SectionRow& row : list) {
        if (!row.destination) return nullptr;
        if (row.id() == id) return &row;
    }
    return nullptr;
}

void call_progress(ProgressCallback callback, int32_t per_mille) {
    if (callback) callback(per_mille);
}

// Staging blocks handed from one read to the next, while a reader asks for that.
struct KeptBlock {
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};
bool keep_staging = false;
std::vector<KeptBlock> kept_blocks;
Bytes kept_file;  // the bytes of the last file read, whose room the next read reuses

std::unique_ptr<uint8_t[]> staging_block(size_t size) {
    for (KeptBlock& kept : kept_blocks) {
        if (kept.size == size && kept.bytes) return std::move(kept.bytes);
    }
    return std::make_unique_for_overwrite<uint8_t[]>(size);
}

}  // namespace

size_t largest_readable_file(std::span<const SectionRow> list) {
    return header_limit() + size_t(kDirectorySize) + data_limit(list);
}

// Sections checked and expanded aside, copied into the game only once the whole file passed.
class Staging {
public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging() {
        if (!keep_staging) return;
        for (Staged& staged : rows_) {
            const size_t size = size_t(staged.row->size);
            auto free =
                std::find_if(kept_blocks.begin(), kept_blocks.end(),
                             [&](const KeptBlock& k) { return !k.bytes && k.size == size; });
            if (free != kept_blocks.end()) {
                free->bytes = std::move(staged.bytes);
            } else {
                kept_blocks.push_back({size, std::move(staged.bytes)});
            }
        }
    }

    // The place of a row's section, whose first `filled` bytes the caller fills from the file
    // (an expansion either writes them all or fails the read); the rest are the row's current
    // bytes. Each row has a block of its own: a full map stages some 25 MB, which in one growing
    // block was copied over and over. Only the tail is copied from the row: the chimp table
    // alone is 11 MB, which a refused file would otherwise copy for nothing.
    std::span<uint8_t> place(const SectionRow& row, int32_t filled) {
        for (Staged& staged : rows_) {
            if (staged.row == &row) {
                staged.filled = std::max(staged.filled, size_t(filled));
                return {staged.bytes.get(), size_t(row.size)};
            }
        }
        auto bytes = staging_block(size_t(row.size));
        std::memcpy(bytes.get() + filled, static_cast<const uint8_t*>(row.destination) + filled,
                    size_t(row.size - filled));
        rows_.push_back({&row, std::move(bytes), size_t(filled)});
        return {rows_.back().bytes.get(), size_t(row.size)};
    }
    // Every row of the list as it will be after the commit (a short section's tail as the row
    // holds it now: the reset that comes before the commit waits until the check has passed).
    std::vector<StagedSection> view(std::span<const SectionRow> list) const {
        std::vector<StagedSection> sections;
        for (const SectionRow& row : list) {
            if (!row.destination) break;
            if (row.skip) continue;
            const uint8_t* bytes = static_cast<const uint8_t*>(row.destination);
            for (const Staged& staged : rows_) {
                if (staged.row == &row) bytes = staged.bytes.get();
            }
            sections.push_back({row.id(), {bytes, size_t(row.size)}});
        }
        return sections;
    }
    // Copies only what the file filled: a section shorter than its row (older files) leaves
    // the row's tail as it stands at the commit, which after a load's reset is the reset value,
    // never the previous game's bytes.
    void commit() const {
        for (const Staged& staged : rows_) {
            std::memcpy(staged.row->destination, staged.bytes.get(), staged.filled);
        }
    }

private:
    struct Staged {
        const SectionRow* row;
        std::unique_ptr<uint8_t[]> bytes;
        size_t filled;
    };
    std::vector<Staged> rows_;
};

const char* section_error_text(SectionError error) {
    switch (error) {
        case SectionError::none:
            return "no error";
        case SectionError::cannot_open:
            return "the file cannot be opened";
        case SectionError::cannot_write:
            return "the file could not be written";
        case SectionError::bad_header:
            return "the file's header is damaged";
        case SectionError::bad_directory:
            return "the file's directory is damaged";
        case SectionError::data_too_large:
            return "the file holds more data than can be read";
        case SectionError::truncated:
            return "the file ends early";
        case SectionError::section_too_large:
            return "a section is larger than its place";
        case SectionError::damaged_section:
            return "a section is damaged";
        case SectionError::unknown_section:
            return "a section is not known";
        case SectionError::bad_values:
            return "the file holds values the game cannot use";
        case SectionError::missing_section:
            return "a section is missing";
        case SectionError::newer_version:
            return "the file was made by a newer version";
    }
    return "unknown error";
}

bool LoadRefusal::refuse(int32_t in_section, int32_t at_row, const char* what, int64_t stored,
                         const char* why) {
    if (refused()) return false;
    section = in_section;
    row = at_row;
    field = what;
    value = stored;
    reason = why;
    return false;
}

std::string LoadRefusal::detail() const {
    if (!refused()) return {};
    std::string out = "section " + std::to_string(section);
    if (row >= 0) out += ", row " + std::to_string(row);
    if (field) out += std::string(", ") + field + " = " + std::to_string(value);
    return out + ": " + reason;
}

const char* SectionFile::error_reason(SectionError error) const {
    if (error == SectionError::bad_values && refusal.refused()) return refusal.reason;
    return section_error_text(error);
}

std::string SectionFile::error_detail(SectionError error) const {
    if (error == SectionError::bad_values && refusal.refused()) return refusal.detail();
    std::string out = section_error_text(error);
    if (error == last_error && last_error_section != 0)
        out += " (section " + std::to_string(last_error_section) + ")";
    return out;
}

void SectionFile::keep_staging_blocks(bool keep) {
    keep_staging = keep;
    if (keep) return;
    kept_blocks.clear();
    kept_file = {};
}

void SectionFile::init() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    refusal = {};
    current_version = kSectionFileVersion;
    title_lookup = built_in_map_title;
}

void SectionFile::convert_old_directory(const OldSectionDirectory& old) {
    directory.directory_size = old.directory_size;
    directory.data_size = old.data_size;
    directory.count = old.count;
    directory.version = old.version;
    std::memcpy(directory.reserved, old.reserved, sizeof old.reserved);
    auto copy = [](int32_t* to, const int32_t* from) {
        std::memcpy(to, from, sizeof(int32_t) * kOldMaxSections);
    };
    copy(directory.raw_sizes, old.raw_sizes);
    copy(directory.stored_sizes, old.stored_sizes);
    copy(directory.ids, old.ids);
    copy(directory.packing, old.packing);
    copy(directory.offsets, old.offsets);
    directory.reserved_end = old.reserved_end;
}

namespace {

// Reads the directory whose size was just read and the section data behind it, checking every
// entry against the data. The data span points into the file's bytes.
SectionError read_directory(SectionFile& sf, Reader& in, int32_t directory_size, size_t limit,
                            std::span<const uint8_t>& data) {
    std::span<const uint8_t> raw;
    int32_t max_count = kMaxSections;
    if (directory_size == kOldDirectorySize) {
        if (!in.take(kOldDirectorySize - 4, raw)) return SectionError::truncated;
        OldSectionDirectory old;
        old.directory_size = directory_size;
        std::memcpy(reinterpret_cast<uint8_t*>(&old) + 4, raw.data(), raw.size());
        sf.convert_old_directory(old);
        max_count = kOldMaxSections;
    } else if (directory_size == kDirectorySize) {
        if (!in.take(kDirectorySize - 4, raw)) return SectionError::truncated;
        sf.directory.directory_size = directory_size;
        std::memcpy(reinterpret_cast<uint8_t*>(&sf.directory) + 4, raw.data(), raw.size());
    } else {
        return SectionError::bad_directory;
    }
    const SectionDirectory& d = sf.directory;
    if (d.version > sf.current_version) return SectionError::newer_version;
    if (d.count < 0 || d.count > max_count || d.data_size < 0) return SectionError::bad_directory;
    if (size_t(d.data_size) > limit) return SectionError::data_too_large;
    for (int32_t i = 0; i < d.count; ++i) {
        int64_t offset = d.offsets[i];
        int64_t stored = d.stored_sizes[i];
        int64_t bytes = d.packing[i] ? stored : d.raw_sizes[i];
        if (d.raw_sizes[i] < 0 || stored < 0 || offset < 0 || (d.packing[i] & ~1) != 0 ||
            offset + bytes > d.data_size) {
            return SectionError::bad_directory;
        }
        // A raw section is stored as it is: another stored size means a damaged entry, or a
        // packed block whose flag was flipped, whose bytes must not be copied as table rows.
        if (d.packing[i] == 0 && stored != d.raw_sizes[i]) {
            sf.last_error_section = d.ids[i];
            return SectionError::damaged_section;
        }
    }
    if (!in.take(size_t(d.data_size), data)) return SectionError::truncated;
    return SectionError::none;
}

// Expands or copies one directory entry into its staged place.
SectionError stage_entry(const SectionDirectory& d, int32_t i, std::span<const uint8_t> data,
                         std::span<uint8_t> place) {
    auto stored = data.subspan(size_t(d.offsets[i]));
    if (d.packing[i]) {
        stored = stored.first(size_t(d.stored_sizes[i]));
        if (Compressor::block_raw_size(stored) != d.raw_sizes[i]) {
            return SectionError::damaged_section;
        }
        if (compressor.decompress(stored, place) < 0) return SectionError::damaged_section;
    } else {
        std::memcpy(place.data(), stored.data(), size_t(d.raw_sizes[i]));
    }
    return SectionError::none;
}

int32_t built_in_title_number(const SectionFile& sf) {
    if (!sf.title_lookup) return 0;
    int32_t number = 0;
    sf.title_lookup(file_manager.current_file_name(), number);
    return number;
}

void append32(Bytes& out, int32_t value) {
    // resize and copy rather than insert: g++ 12 at -O3 misreads an insert into an empty vector
    // as an overflow.
    const size_t at = out.size();
    out.resize(at + 4);
    std::memcpy(out.data() + at, &value, 4);
}

void append_packed(Bytes& out, std::span<const uint8_t> raw) {
    size_t at = out.size();
    out.resize(at + Compressor::packed_bound(raw.size()));
    int32_t n = compressor.compress(raw, std::span(out).subspan(at));
    out.resize(at + size_t(n));
}

}  // namespace

namespace {

// The sections of a list, each raw or packed, behind one another, with the directory that finds
// them. False when the data would pass the 2 GB a directory offset can name.
bool pack_sections(std::span<const SectionRow> list, ProgressCallback progress, SectionDirectory& d,
                   Bytes& data) {
    int64_t total = 0;
    int32_t rows = 0;
    for (const SectionRow& row : list) {
        if (!row.destination || rows == kMaxSections) break;
        total += row.size;
        ++rows;
    }
    // The data grows as it needs: the packed sections of a busy game may take more than the
    // work buffer's 6,000,000 bytes.
    data.reserve(kWorkBufferSize);
    d = {};
    d.directory_size = kDirectorySize;
    d.version = kSectionFileVersion;
    int32_t n = 0;
    int64_t done = 0;
    for (const SectionRow& row : list) {
        if (!row.destination || n == kMaxSections) break;
        if (row.skip) continue;
        std::span<const uint8_t> bytes(static_cast<const uint8_t*>(row.destination),
                                       size_t(row.size));
        const size_t offset = data.size();
        if (offset > size_t(INT32_MAX) - Compressor::packed_bound(bytes.size())) return false;
        d.raw_sizes[n] = row.size;
        d.ids[n] = row.id();
        d.packing[n] = row.packed() ? 1 : 0;
        d.offsets[n] = int32_t(offset);
        if (row.packed()) {
            append_packed(data, bytes);
        } else {
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
        d.stored_sizes[n] = int32_t(data.size() - offset);
        done += row.size;
        if (total > 0) call_progress(progress, int32_t(done * 1000 / total));
        // Every tenth section (0, 10, 20 ...) the session hears from this machine.
        if (n % 10 == 0 && section_file_hooks.section_written) section_file_hooks.section_written();
        ++n;
    }
    d.count = n;
    d.data_size = int32_t(data.size());
    return true;
}

// The six header blocks of a written file, from the marker to the end-of-header zero.
Bytes header_bytes(const SectionHeader& h, std::span<const uint8_t> thumbnail) {
    Bytes header;
    append32(header, kMarker);
    Bytes block;
    if (thumbnail.size() == size_t(kThumbnailPackedSize)) {
        append_packed(block, thumbnail);
    } else {
        append_packed(block, Bytes(kThumbnailPackedSize, 0));
    }
    append32(header, int32_t(block.size()));
    header.insert(header.end(), block.begin(), block.end());
    block.clear();
    append_packed(block, std::span(reinterpret_cast<const uint8_t*>(h.description.data()),
                                   h.description.size()));
    append32(header, int32_t(block.size()) + kBlock2TitleBytes);
    append32(header, h.has_title);
    append32(header, h.title_number);
    header.insert(header.end(), block.begin(), block.end());
    append32(header, kBlock3Length);
    append32(header, h.save_turn);
    append32(header, h.save_checksum);
    append32(header, kBlock4Length);
    append32(header, h.is_multiplayer);
    for (int32_t v : h.player_options)
        append32(header, v);
    append32(header, h.player_count);
    append32(header, kBlock5Length);
    append32(header, h.list_category);
    append32(header, h.scenario_type);
    append32(header, h.map_kind);
    header.insert(header.end(), h.map_name.begin(), h.map_name.end());
    append32(header, h.scenario_option);
    append32(header, kBlock6Length);
    append32(header, h.king_of_the_hill);
    append32(header, h.template_flag);
    append32(header, h.setup_option);
    append32(header, h.multiplayer_option);
    for (int32_t v : h.preset_slots)
        append32(header, v);
    append32(header, 0);
    return header;
}

}  // namespace

SectionError SectionFile::write_file(std::span<const SectionRow> list) {
    ProgressCallback progress = progress_callback;
    progress_callback = nullptr;
    last_error_section = 0;

    SectionHeader h;
    std::span<const uint8_t> thumbnail;
    if (section_file_hooks.before_write) section_file_hooks.before_write(h, thumbnail);
    SectionDirectory d;
    Bytes data;
    if (!pack_sections(list, progress, d, data)) return last_error = SectionError::cannot_write;
    // The program's own version, or the older one a test writes a file as.
    d.version = current_version;
    const Bytes header_block = header_bytes(h, thumbnail);

    directory = d;
    std::array<std::span<const uint8_t>, 3> parts = {
        std::span<const uint8_t>(header_block),
        std::span(reinterpret_cast<const uint8_t*>(&d), sizeof d),
        std::span<const uint8_t>(data),
    };
    if (!platform::write_file_replacing(file_manager.current_path(), parts)) {
        return last_error = SectionError::cannot_write;
    }
    return last_error = SectionError::none;
}

SectionError SectionFile::write_sections(std::span<const SectionRow> list) {
    last_error_section = 0;
    SectionDirectory d;
    Bytes data;
    if (!pack_sections(list, nullptr, d, data)) return last_error = SectionError::cannot_write;
    directory = d;
    std::array<std::span<const uint8_t>, 2> parts = {
        std::span(reinterpret_cast<const uint8_t*>(&d), sizeof d),
        std::span<const uint8_t>(data),
    };
    if (!platform::write_file_replacing(file_manager.current_path(), parts))
        return last_error = SectionError::cannot_write;
    return last_error = SectionError::none;
}

// The one reading routine behind read_all, read_one_section and read_sections_from: the file's
// bytes, its header (read, passed over, or absent), its directory, and every wanted section
// checked and expanded into staging. Nothing in the game changes here.
struct SectionRead {
    enum class Header { read, pass_over, none };
    Header header = Header::read;
    int32_t only_id = 0;     // non-zero: only sections of this id
    bool piecewise = false;  // a section that fails is refused alone (castle layouts)
    bool skip_oversized = true;
    bool expand = true;  // false: sections are checked by their directory entries only
    ProgressCallback progress = nullptr;
    const Bytes* given = nullptr;  // the file's bytes, read already; null: read from the path

    Bytes file = std::exchange(kept_file, {});
    RawHeader raw;
    int32_t piecewise_result = 1;

    ~SectionRead() {
        if (keep_staging) kept_file = std::move(file);
    }
};

SectionError SectionFile::read_file(std::span<const SectionRow> list, const char* path,
                                    SectionRead& r, Staging& staging) {
    const size_t limit = data_limit(list);
    const size_t header_room = r.header == SectionRead::Header::none ? 0 : header_limit();
    const size_t readable = header_room + kDirectorySize + limit;
    std::span<const uint8_t> bytes;
    if (r.given) {
        bytes = std::span<const uint8_t>(*r.given).first(std::min(r.given->size(), readable));
    } else {
        if (!path || !read_whole_file(path, readable, r.file)) return SectionError::cannot_open;
        bytes = r.file;
    }
    Reader in(bytes);
    int32_t directory_size;
    if (!in.int32(directory_size)) return SectionError::truncated;
    if (r.header != SectionRead::Header::none && directory_size < 0) {
        if (SectionError e = read_header_blocks(in, r.raw); e != SectionError::none) return e;
        if (!in.int32(directory_size)) return SectionError::truncated;
    }
    if (r.header == SectionRead::Header::read && r.raw.values.blocks >= 2) {
        auto& text = r.raw.values.description;
        auto place = std::span(reinterpret_cast<uint8_t*>(text.data()), text.size());
        if (expand_block(r.raw.description, place) != SectionError::none)
            return SectionError::bad_header;
        text.back() = 0;
    }
    std::span<const uint8_t> data;
    if (SectionError e = read_directory(*this, in, directory_size, limit, data);
        e != SectionError::none)
        return e;

    const SectionDirectory& d = directory;
    file_version = d.version;
    call_progress(r.progress, 50);
    // The progress moves as the sections are expanded, so a load bar moves with the work. A
    // single section has nothing to divide by: it is the whole of the work.
    auto entry_done = [&](int32_t i) {
        call_progress(r.progress, d.count > 1 ? 50 + i * 950 / (d.count - 1) : 1000);
    };
    for (index = 0; index < d.count; ++index) {
        if (index > 0) entry_done(index - 1);
        const int32_t id = d.ids[index];
        if (r.skip_oversized && id == kSectionOversized && d.raw_sizes[index] > 4) continue;
        const SectionRow* row = find_row(list, id);
        if (r.piecewise && !row) {
            r.piecewise_result = 0;
            last_error = SectionError::unknown_section;
            last_error_section = id;
            continue;
        }
        if (!row || row->skip || (r.only_id != 0 && row->id() != r.only_id)) continue;
        // Every row holds a table of a fixed length: a section of no bytes is a damaged entry,
        // not an empty table.
        if (d.raw_sizes[index] == 0 && row->size > 0) {
            last_error_section = id;
            if (!r.piecewise) return SectionError::damaged_section;
            r.piecewise_result = 0;
            last_error = SectionError::damaged_section;
            continue;
        }
        if (d.raw_sizes[index] > row->size) {
            if (!r.piecewise) {
                last_error_section = id;
                return SectionError::section_too_large;
            }
            std::snprintf(error_text, sizeof error_text,
                          d.packing[index] ? "Err:cmp %d" : "Err:raw %d", id);
            r.piecewise_result = 0;
            last_error = SectionError::section_too_large;
            last_error_section = id;
            continue;
        }
        current_row_destination = row->destination;
        current_row_size = row->size;
        if (!r.expand) {
            const auto stored = data.subspan(size_t(d.offsets[index]));
            if (d.packing[index] && Compressor::block_raw_size(stored.first(
                                        size_t(d.stored_sizes[index]))) != d.raw_sizes[index]) {
                last_error_section = id;
                return SectionError::damaged_section;
            }
            continue;
        }
        if (!r.piecewise) {
            if (SectionError e =
                    stage_entry(d, index, data, staging.place(*row, d.raw_sizes[index]));
                e != SectionError::none) {
                last_error_section = id;
                return e;
            }
            continue;
        }
        // A damaged section is refused alone; the layout's other sections still load.
        Bytes aside(size_t(row->size));
        std::memcpy(aside.data(), row->destination, aside.size());
        if (stage_entry(d, index, data, aside) != SectionError::none) {
            r.piecewise_result = 0;
            last_error = SectionError::damaged_section;
            last_error_section = id;
            continue;
        }
        std::memcpy(staging.place(*row, d.raw_sizes[index]).data(), aside.data(), aside.size());
    }
    if (d.count > 0) entry_done(d.count - 1);
    if (r.only_id == 0 && !r.piecewise) {
        if (SectionError e = check_sections_present(list); e != SectionError::none) return e;
    }
    return SectionError::none;
}

SectionError SectionFile::check_sections_present(std::span<const SectionRow> list) {
    const SectionDirectory& d = directory;
    auto in_file = [&](int32_t id) {
        return std::find(d.ids, d.ids + d.count, id) != d.ids + d.count;
    };
    // A file of this version carries every section the game writes, but for those added to it
    // later; older files were written before some sections existed, so of them only something of
    // the list is asked: a file with none would leave the whole game as it was.
    bool any = false;
    for (const SectionRow& row : list) {
        if (!row.destination) break;
        if (row.skip) continue;
        if (in_file(row.id())) {
            any = true;
            continue;
        }
        if (d.version == current_version && !row.may_be_absent) {
            last_error_section = row.id();
            return SectionError::missing_section;
        }
    }
    if (!any && !list.empty() && list.front().destination) {
        last_error_section = list.front().id();
        return SectionError::missing_section;
    }
    return SectionError::none;
}

SectionError SectionFile::read_all(std::span<const SectionRow> list) {
    SectionRead r;
    r.progress = progress_callback;
    progress_callback = nullptr;
    last_error_section = 0;
    refusal = {};
    Staging staging;
    if (SectionError e = read_file(list, file_manager.current_path(), r, staging);
        e != SectionError::none)
        return last_error = e;
    if (load_check && !load_check(staging.view(list), refusal))
        return last_error = SectionError::bad_values;

    // The reset, then the header, then the sections: a section shorter than its row keeps the
    // reset values in its tail.
    header = r.raw.values;
    header.built_in_title = built_in_title_number(*this);
    if (section_file_hooks.reset_before_load) section_file_hooks.reset_before_load();
    if (section_file_hooks.apply_loaded_header) section_file_hooks.apply_loaded_header(header);
    staging.commit();
    if (section_file_hooks.after_load) section_file_hooks.after_load();
    return last_error = SectionError::none;
}

SectionError SectionFile::check_file(std::span<const SectionRow> list, const Bytes* file) {
    SectionRead r;
    r.expand = false;
    r.given = file;
    last_error_section = 0;
    Staging staging;
    return last_error = read_file(list, file_manager.current_path(), r, staging);
}

SectionError SectionFile::read_one_section(std::span<const SectionRow> list, int32_t id) {
    SectionRead r;
    r.header = SectionRead::Header::pass_over;
    r.only_id = id;
    r.progress = progress_callback;
    progress_callback = nullptr;
    last_error_section = 0;
    Staging staging;
    if (SectionError e = read_file(list, file_manager.current_path(), r, staging);
        e != SectionError::none)
        return last_error = e;
    staging.commit();
    return last_error = SectionError::none;
}

SectionError SectionFile::read_header(int32_t want_pictures, const Bytes* given) {
    last_error_section = 0;
    const bool pictures = want_pictures == 1;
    if (section_file_hooks.clear_preview) section_file_hooks.clear_preview(pictures);

    Bytes file;
    std::span<const uint8_t> bytes;
    if (given) {
        bytes = std::span<const uint8_t>(*given).first(std::min(given->size(), header_limit()));
    } else {
        if (!read_whole_file(file_manager.current_path(), header_limit(), file))
            return last_error = SectionError::cannot_open;
        bytes = file;
    }
    Reader in(bytes);
    int32_t first;
    RawHeader raw;
    if (in.int32(first) && first < 0) {
        if (SectionError e = read_header_blocks(in, raw); e != SectionError::none) {
            return last_error = e;
        }
    }
    Bytes thumbnail;
    if (pictures) {
        if (raw.values.blocks >= 1) {
            thumbnail.resize(kThumbnailPackedSize);
            if (expand_block(raw.thumbnail, thumbnail) != SectionError::none)
                return last_error = SectionError::bad_header;
        }
        auto& text = raw.values.description;
        auto place = std::span(reinterpret_cast<uint8_t*>(text.data()), text.size());
        if (raw.values.blocks >= 2 && expand_block(raw.description, place) != SectionError::none) {
            return last_error = SectionError::bad_header;
        }
        text.back() = 0;
    }
    header = raw.values;
    header.built_in_title = built_in_title_number(*this);
    if (section_file_hooks.apply_preview)
        section_file_hooks.apply_preview(header, thumbnail, pictures);
    return last_error = SectionError::none;
}

int32_t SectionFile::read_sections_from(std::span<const SectionRow> list, const char* file_name) {
    last_error_section = 0;
    error_text[0] = 0;
    last_error = SectionError::none;
    SectionRead r;
    r.header = SectionRead::Header::none;
    r.piecewise = true;
    r.skip_oversized = false;
    Staging staging;
    if (SectionError e = read_file(list, file_name, r, staging); e != SectionError::none) {
        last_error = e;
        return 0;
    }
    staging.commit();
    return r.piecewise_result;
}
