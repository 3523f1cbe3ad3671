#include "engine/files/section_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/compressor.h"
#include "engine/files/file_manager.h"
#include "engine/files/map_titles.h"
#include "engine/sound/sound_system.h"
#include "net/net_saved_state.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "ui/screen_manager.h"
#include "ui/ui_saved_state.h"
#include "world/world_saved_state.h"

SectionFile section_file;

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
constexpr int32_t kPresetSlots = 16;
constexpr std::array<int32_t, 8> kDefaultPlayerColours = {0, 1, 3, 4, 2, 6, 5, 7};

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

// Everything a header may carry, read aside; a flag says which fields the file held.
struct HeaderValues {
    int32_t blocks = 0;
    std::span<const uint8_t> thumbnail;
    int32_t has_title = 0, title_number = 0;
    std::span<const uint8_t> description;
    int32_t save_turn = 0, save_checksum = 0;
    int32_t is_multiplayer = 0, player_count = 0;
    std::array<int32_t, 5> player_options{};
    int32_t list_category = 0, scenario_type = 0, map_kind = 0, scenario_option = 0;
    bool has_type = false, has_kind = false, has_name = false, has_option = false;
    std::array<char, kMapNameSize> map_name{};
    int32_t king_of_the_hill = 0, template_flag = 0, setup_option = 0, multiplayer_option = 0;
    bool has_template = false, has_setup = false, has_presets = false;
    std::array<int32_t, kPresetSlots> preset_slots{};
};

// Reads the header blocks that follow the marker, up to and including the end-of-header zero.
SectionError read_header_blocks(Reader& in, HeaderValues& h) {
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
                h.thumbnail = b;
                break;
            case 2:
                if (length < kBlock2TitleBytes) return SectionError::bad_header;
                h.has_title = field32(b, 0);
                h.title_number = field32(b, 4);
                h.description = b.subspan(kBlock2TitleBytes);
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
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while (bytes.size() < limit && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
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

// Sections checked and expanded aside, copied into the game only once the whole file passed.
class Staging {
public:
    // The place of a row's section, starting as the row's current bytes so that a shorter
    // section leaves the rest of the destination as it was.
    std::span<uint8_t> place(const SectionRow& row) {
        for (auto& [r, offset] : rows_) {
            if (r == &row) return {bytes_.data() + offset, size_t(row.size)};
        }
        size_t offset = bytes_.size();
        bytes_.resize(offset + size_t(row.size));
        std::memcpy(bytes_.data() + offset, row.destination, size_t(row.size));
        rows_.push_back({&row, offset});
        return {bytes_.data() + offset, size_t(row.size)};
    }
    // Every row of the list as it will be after the commit.
    std::vector<StagedSection> view(std::span<const SectionRow> list) const {
        std::vector<StagedSection> sections;
        for (const SectionRow& row : list) {
            if (!row.destination) break;
            if (row.skip) continue;
            const uint8_t* bytes = static_cast<const uint8_t*>(row.destination);
            for (const auto& [r, offset] : rows_) {
                if (r == &row) bytes = bytes_.data() + offset;
            }
            sections.push_back({row.id(), {bytes, size_t(row.size)}});
        }
        return sections;
    }
    void commit() const {
        for (const auto& [row, offset] : rows_) {
            std::memcpy(row->destination, bytes_.data() + offset, size_t(row->size));
        }
    }

private:
    Bytes bytes_;
    std::vector<std::pair<const SectionRow*, size_t>> rows_;
};

}  // namespace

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
    }
    return "unknown error";
}

void SectionFile::init() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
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

void reset_before_load() {
    sound_system.prepare_for_load();
    players.game_state = {};
    players_saved_state.player_colours = kDefaultPlayerColours;
    map_header.map_description.fill(0);
    map_header.king_of_the_hill = 0;
    map_header.template_flag = 0;
    map_header.multiplayer_option = 0;
    // A file without control groups leaves them empty rather than naming chimp row 0.
    players.clear_control_groups();
    screen_saved_words.byte1136 = 0;
    screen_saved_words.other_cleared_byte = 0;
    map_header.map_preset_slots.fill(-1);
    world_saved_state.reset_words16.fill(0);
    world_saved_state.reset_words32.fill(0);
}

void apply_live_header(const HeaderValues& h, const std::array<char, kDescriptionSize>& text) {
    MapHeaderValues& m = map_header;
    if (h.blocks >= 2) {
        m.map_has_built_in_title = h.has_title;
        m.map_title_number = h.title_number;
        m.map_description = text;
    }
    if (h.blocks >= 3) {
        net_saved_state.save_turn = h.save_turn;
        net_saved_state.save_checksum = h.save_checksum;
    }
    if (h.blocks >= 4) {
        m.map_is_multiplayer = h.is_multiplayer;
        m.map_player_options = h.player_options;
        m.map_player_count = h.player_count;
    }
    if (h.blocks >= 5) {
        scenario_saved_state.list_category = h.list_category;
        if (h.has_type) scenario_saved_state.scenario_type = h.scenario_type;
        if (h.has_kind) m.map_kind = h.map_kind;
        if (h.has_name) m.map_name = h.map_name;
        if (h.has_option) m.scenario_option = h.scenario_option;
    }
    if (h.blocks >= 6) {
        m.king_of_the_hill = h.king_of_the_hill;
        if (h.has_template) m.template_flag = h.template_flag;
        if (h.has_setup) net_saved_state.setup_option = h.setup_option;
        if (h.has_presets) {
            m.multiplayer_option = h.multiplayer_option;
            m.map_preset_slots = h.preset_slots;
        }
    }
}

void apply_preview_header(const HeaderValues& h) {
    MapHeaderValues& m = map_header;
    if (h.blocks >= 2) {
        screen_manager.preview_has_built_in_title = h.has_title;
        m.preview_title_number = h.title_number;
    }
    if (h.blocks >= 3) {
        net_saved_state.save_turn = h.save_turn;
        net_saved_state.save_checksum = h.save_checksum;
    }
    if (h.blocks >= 4) {
        m.preview_is_multiplayer = h.is_multiplayer;
        m.preview_player_options = h.player_options;
        m.preview_player_count = h.player_count;
    }
    if (h.blocks >= 5) {
        scenario_saved_state.list_category = h.list_category;
        if (h.has_type) scenario_saved_state.preview_scenario_type = h.scenario_type;
        if (h.has_kind) m.preview_map_kind = h.map_kind;
        if (h.has_name) m.map_name = h.map_name;
        if (h.has_option) m.preview_scenario_option = h.scenario_option;
    }
    if (h.blocks >= 6) {
        m.preview_king_of_the_hill = h.king_of_the_hill;
        if (h.has_template) m.preview_template_flag = h.template_flag;
        if (h.has_setup) net_saved_state.preview_setup_option = h.setup_option;
        if (h.has_presets) {
            m.preview_multiplayer_option = h.multiplayer_option;
            m.preview_preset_slots = h.preset_slots;
        }
    }
}

int32_t built_in_title_number(const SectionFile& sf) {
    if (!sf.title_lookup) return 0;
    int32_t number = 0;
    sf.title_lookup(file_manager.current_file_name(), number);
    return number;
}

void append32(Bytes& out, int32_t value) {
    uint8_t b[4];
    std::memcpy(b, &value, 4);
    out.insert(out.end(), b, b + 4);
}

void append_packed(Bytes& out, std::span<const uint8_t> raw) {
    size_t at = out.size();
    out.resize(at + Compressor::packed_bound(raw.size()));
    int32_t n = compressor.compress(raw, std::span(out).subspan(at));
    out.resize(at + size_t(n));
}

}  // namespace

SectionError SectionFile::write_file(std::span<const SectionRow> list) {
    ProgressCallback progress = progress_callback;
    progress_callback = nullptr;
    last_error_section = 0;

    int64_t total = 0;
    int32_t rows = 0;
    for (const SectionRow& row : list) {
        if (!row.destination || rows == kMaxSections) break;
        total += row.size;
        ++rows;
    }
    screen_saved_words.play_time = int32_t(platform::clock_ms() - screen_manager.play_start_time);

    // The data grows as it needs: the packed sections of a busy game may take more than the
    // work buffer's 6,000,000 bytes.
    Bytes data;
    data.reserve(kWorkBufferSize);
    SectionDirectory d{};
    d.directory_size = kDirectorySize;
    d.version = kSectionFileVersion;
    int32_t n = 0;
    int64_t done = 0;
    for (const SectionRow& row : list) {
        if (!row.destination || n == kMaxSections) break;
        if (row.skip) continue;
        std::span<const uint8_t> bytes(static_cast<const uint8_t*>(row.destination),
                                       size_t(row.size));
        size_t offset = data.size();
        if (offset > size_t(INT32_MAX) - Compressor::packed_bound(bytes.size())) {
            return last_error = SectionError::cannot_write;
        }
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
        // A network game's heartbeat during long saves belongs to the session, not built yet.
        ++n;
    }
    d.count = n;
    d.data_size = int32_t(data.size());

    Bytes header;
    append32(header, kMarker);
    Bytes block;
    append_packed(block, minimap_thumbnail.packed);
    append32(header, int32_t(block.size()));
    header.insert(header.end(), block.begin(), block.end());
    block.clear();
    append_packed(block,
                  std::span(reinterpret_cast<const uint8_t*>(map_header.map_description.data()),
                            map_header.map_description.size()));
    append32(header, int32_t(block.size()) + kBlock2TitleBytes);
    append32(header, map_header.map_has_built_in_title);
    append32(header, map_header.map_title_number);
    header.insert(header.end(), block.begin(), block.end());
    append32(header, kBlock3Length);
    append32(header, net_saved_state.save_turn);
    append32(header, net_saved_state.save_checksum);
    append32(header, kBlock4Length);
    append32(header, map_header.map_is_multiplayer);
    for (int32_t v : map_header.map_player_options)
        append32(header, v);
    append32(header, map_header.map_player_count);
    append32(header, kBlock5Length);
    append32(header, scenario_saved_state.list_category);
    append32(header, scenario_saved_state.scenario_type);
    append32(header, map_header.map_kind);
    header.insert(header.end(), map_header.map_name.begin(), map_header.map_name.end());
    append32(header, map_header.scenario_option);
    append32(header, kBlock6Length);
    append32(header, map_header.king_of_the_hill);
    append32(header, map_header.template_flag);
    append32(header, net_saved_state.setup_option);
    append32(header, map_header.multiplayer_option);
    for (int32_t v : map_header.map_preset_slots)
        append32(header, v);
    append32(header, 0);

    directory = d;
    std::array<std::span<const uint8_t>, 3> parts = {
        std::span<const uint8_t>(header),
        std::span(reinterpret_cast<const uint8_t*>(&d), sizeof d),
        std::span<const uint8_t>(data),
    };
    if (!platform::write_file_replacing(file_manager.current_path(), parts)) {
        return last_error = SectionError::cannot_write;
    }
    return last_error = SectionError::none;
}

SectionError SectionFile::read_all(std::span<const SectionRow> list) {
    ProgressCallback progress = progress_callback;
    progress_callback = nullptr;
    last_error_section = 0;
    check_message = nullptr;
    auto refuse = [this](SectionError e, int32_t id = 0) {
        last_error_section = id;
        return last_error = e;
    };

    size_t limit = data_limit(list);
    Bytes file;
    if (!read_whole_file(file_manager.current_path(), header_limit() + kDirectorySize + limit,
                         file)) {
        return refuse(SectionError::cannot_open);
    }
    Reader in(file);
    int32_t first;
    if (!in.int32(first)) return refuse(SectionError::truncated);
    HeaderValues h;
    int32_t directory_size = first;
    if (first < 0) {
        if (SectionError e = read_header_blocks(in, h); e != SectionError::none) return refuse(e);
        if (!in.int32(directory_size)) return refuse(SectionError::truncated);
    }
    std::array<char, kDescriptionSize> description{};
    if (h.blocks >= 2) {
        auto place = std::span(reinterpret_cast<uint8_t*>(description.data()), description.size());
        if (expand_block(h.description, place) != SectionError::none) {
            return refuse(SectionError::bad_header);
        }
        description.back() = 0;
    }
    std::span<const uint8_t> data;
    if (SectionError e = read_directory(*this, in, directory_size, limit, data);
        e != SectionError::none) {
        return refuse(e);
    }

    // Check and expand every section aside before anything in the game changes.
    const SectionDirectory& d = directory;
    Staging staging;
    for (index = 0; index < d.count; ++index) {
        int32_t id = d.ids[index];
        if (id == kSectionOversized && d.raw_sizes[index] > 4) continue;
        const SectionRow* row = find_row(list, id);
        if (!row || row->skip) continue;
        if (d.raw_sizes[index] > row->size) return refuse(SectionError::section_too_large, id);
        current_row_destination = row->destination;
        current_row_size = row->size;
        if (SectionError e = stage_entry(d, index, data, staging.place(*row));
            e != SectionError::none) {
            return refuse(e, id);
        }
    }

    if (load_check) {
        check_message = load_check(staging.view(list));
        if (check_message) return refuse(SectionError::bad_values);
    }

    reset_before_load();
    apply_live_header(h, description);
    map_header.map_has_built_in_title = 0;
    if (int32_t number = built_in_title_number(*this); number != 0) {
        map_header.map_has_built_in_title = 1;
        map_header.map_title_number = number;
    }
    file_version = d.version;
    call_progress(progress, 50);
    staging.commit();
    for (int32_t i = 0; i < d.count; ++i) {
        // A single section has nothing to divide by: it is the whole of the work.
        call_progress(progress, d.count > 1 ? 50 + i * 950 / (d.count - 1) : 1000);
    }

    screen_saved_words.second_turn = screen_manager.turn;
    screen_saved_words.view_switch_word = -1;
    if (screen_manager.game_mode == GAME_MODE_COMBAT_CAMPAIGN) {
        int32_t mission = screen_manager.current_mission;
        screen_saved_words.campaign_chapter = mission <= 5    ? 1
                                              : mission <= 10 ? 2
                                              : mission <= 15 ? 3
                                                              : 4;
    }
    screen_manager.play_start_time = platform::clock_ms() - uint32_t(screen_saved_words.play_time);
    screen_saved_words.frame_loop_flag = 0;
    return last_error = SectionError::none;
}

SectionError SectionFile::read_one_section(std::span<const SectionRow> list, int32_t id) {
    ProgressCallback progress = progress_callback;
    progress_callback = nullptr;
    last_error_section = 0;
    auto refuse = [this](SectionError e, int32_t section = 0) {
        last_error_section = section;
        return last_error = e;
    };
    size_t limit = data_limit(list);
    Bytes file;
    if (!read_whole_file(file_manager.current_path(), header_limit() + kDirectorySize + limit,
                         file)) {
        return refuse(SectionError::cannot_open);
    }
    Reader in(file);
    int32_t directory_size;
    if (!in.int32(directory_size)) return refuse(SectionError::truncated);
    if (directory_size < 0) {
        // The header is passed over block by block.
        for (;;) {
            int32_t length;
            std::span<const uint8_t> skipped;
            if (!in.int32(length)) return refuse(SectionError::truncated);
            if (length == 0) break;
            if (length < 0) return refuse(SectionError::bad_header);
            if (!in.take(size_t(length), skipped)) return refuse(SectionError::truncated);
        }
        if (!in.int32(directory_size)) return refuse(SectionError::truncated);
    }
    std::span<const uint8_t> data;
    if (SectionError e = read_directory(*this, in, directory_size, limit, data);
        e != SectionError::none) {
        return refuse(e);
    }
    const SectionDirectory& d = directory;
    Staging staging;
    for (index = 0; index < d.count; ++index) {
        int32_t entry_id = d.ids[index];
        if (entry_id == kSectionOversized && d.raw_sizes[index] > 4) continue;
        const SectionRow* row = find_row(list, entry_id);
        if (!row || row->id() != id || row->skip) continue;
        if (d.raw_sizes[index] > row->size) return refuse(SectionError::section_too_large, id);
        if (SectionError e = stage_entry(d, index, data, staging.place(*row));
            e != SectionError::none) {
            return refuse(e, id);
        }
    }
    file_version = d.version;
    call_progress(progress, 50);
    staging.commit();
    return last_error = SectionError::none;
}

SectionError SectionFile::read_header(int32_t want_pictures) {
    last_error_section = 0;
    MapHeaderValues& m = map_header;
    if (want_pictures == 1) minimap_thumbnail.picture.fill(0);
    m.preview_description.fill(0);
    m.preview_is_multiplayer = 0;
    m.preview_map_kind = 0;
    m.preview_king_of_the_hill = 0;
    m.preview_template_flag = 0;
    m.preview_multiplayer_option = 0;
    m.preview_scenario_option = 0;
    m.preview_preset_slots.fill(-1);

    Bytes file;
    if (!read_whole_file(file_manager.current_path(), header_limit(), file)) {
        return last_error = SectionError::cannot_open;
    }
    Reader in(file);
    int32_t first;
    HeaderValues h;
    if (in.int32(first) && first < 0) {
        if (SectionError e = read_header_blocks(in, h); e != SectionError::none) {
            return last_error = e;
        }
    }
    std::array<char, kDescriptionSize> description{};
    std::array<uint8_t, kThumbnailPackedSize> thumbnail{};
    if (want_pictures == 1) {
        if (h.blocks >= 1 && expand_block(h.thumbnail, thumbnail) != SectionError::none) {
            return last_error = SectionError::bad_header;
        }
        auto place = std::span(reinterpret_cast<uint8_t*>(description.data()), description.size());
        if (h.blocks >= 2 && expand_block(h.description, place) != SectionError::none) {
            return last_error = SectionError::bad_header;
        }
        description.back() = 0;
    }
    apply_preview_header(h);
    if (want_pictures == 1) {
        if (h.blocks >= 1) {
            std::memcpy(minimap_thumbnail.picture.data(), thumbnail.data(), thumbnail.size());
            minimap_thumbnail_from_palette();
        }
        m.preview_description = description;
    }
    // The lookup sets the flag again for a built-in map that has a description.
    screen_manager.preview_has_built_in_title = 0;
    built_in_title_number(*this);
    return last_error = SectionError::none;
}

int32_t SectionFile::read_sections_from(std::span<const SectionRow> list, const char* file_name) {
    last_error_section = 0;
    error_text[0] = 0;
    size_t limit = data_limit(list);
    Bytes file;
    if (!file_name || !read_whole_file(file_name, kDirectorySize + limit, file)) {
        last_error = SectionError::cannot_open;
        return 0;
    }
    Reader in(file);
    int32_t directory_size = 0;
    std::span<const uint8_t> data;
    SectionError e = in.int32(directory_size)
                         ? read_directory(*this, in, directory_size, limit, data)
                         : SectionError::truncated;
    if (e != SectionError::none) {
        last_error = e;
        return 0;
    }
    file_version = directory.version;
    const SectionDirectory& d = directory;
    int32_t result = 1;
    last_error = SectionError::none;
    Staging staging;
    for (index = 0; index < d.count; ++index) {
        const SectionRow* row = find_row(list, d.ids[index]);
        if (!row) {
            result = 0;
            last_error = SectionError::unknown_section;
            last_error_section = d.ids[index];
            continue;
        }
        if (row->skip) continue;
        if (d.raw_sizes[index] > row->size) {
            std::snprintf(error_text, sizeof error_text,
                          d.packing[index] ? "Err:cmp %d" : "Err:raw %d", row->id());
            result = 0;
            last_error = SectionError::section_too_large;
            last_error_section = row->id();
            continue;
        }
        // A damaged section is refused alone; the layout's other sections still load.
        Bytes aside(size_t(row->size));
        std::memcpy(aside.data(), row->destination, aside.size());
        if (stage_entry(d, index, data, aside) != SectionError::none) {
            result = 0;
            last_error = SectionError::damaged_section;
            last_error_section = row->id();
            continue;
        }
        std::memcpy(staging.place(*row).data(), aside.data(), aside.size());
    }
    staging.commit();
    return result;
}
