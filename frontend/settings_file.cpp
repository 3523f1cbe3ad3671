/*
 * Converts the player's settings between live program state and a fixed-size binary record, and
 * loads or saves that record in the user's game folder. walk_fields lists the fields once for both
 * directions, and a FieldWalk moves through the bytes, either storing each value or fetching it,
 * so the order of its calls is the file format. Reading sets defaults, walks the record, then runs
 * finishing steps; when no file exists, the same first and last steps surround a set of default
 * values. Values without a live owner wait in a file-scope object between loading and saving.
 */
#include "frontend/settings_file.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/code_page.h"
#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/input/input.h"
#include "engine/sound/sound_system.h"
#include "engine/text/edit_boxes.h"
#include "frontend/front_end_state.h"
#include "net/net_session.h"
#include "net/recent_hosts.h"
#include "platform/os.h"
#include "rules/game_session.h"
#include "ui/game_menu.h"
#include "ui/interface_services.h"
#include "ui/map_view.h"
#include "ui/power_panel.h"
#include "ui/screen_manager.h"

namespace {

// A file shorter than this is the older layout.
constexpr size_t kCurrentLayoutLeast = 1000;
constexpr int32_t kIdleField = 9;
constexpr std::array<int32_t, 3> kTrailStartTimes = {13200, 13560, 13920};
constexpr std::array<int32_t, 3> kTrailBestSlots = {50, 30, 30};
constexpr int32_t kNetworkWordDefault = 10, kMultiplayerWordLeast = 2;

// Words the file keeps that nothing here reads yet; they go back out as they came in.
struct KeptWords {
    int32_t word_638;
    int32_t network_word;
    int32_t multiplayer_838 = kMultiplayerWordLeast;
    int32_t multiplayer_846;
    uint8_t byte_1323;
};
// Lives at file scope so that values read by a load are still there for the next save.
KeptWords kept;

// One pass over the record's fields in their order, reading or writing. In the older layout the
// texts are 8-bit and the recent hosts 80 raw bytes; every other field has the same width.
class FieldWalk {
public:
    // The direction follows from which span is filled: this constructor leaves out_ empty, which
    // the field methods take to mean reading.
    FieldWalk(std::span<const uint8_t> in, bool old_layout) : in_(in), old_(old_layout) {}
    explicit FieldWalk(std::span<uint8_t> out) : out_(out) {}

    // Writing has no bounds test, so the record must be large enough for all fields. When reading,
    // a field past the end of a short file leaves its variable unchanged.
    void word(int32_t& value) {
        if (!out_.empty()) {
            for (size_t i = 0; i < 4; ++i)
                out_[at_ + i] = uint8_t(uint32_t(value) >> (8 * i));
        } else if (fits(4)) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i)
                v |= uint32_t(in_[at_ + i]) << (8 * i);
            value = int32_t(v);
        }
        // The position advances even when the field did not fit, which puts it past the end, so no
        // later field can be read from the wrong place.
        at_ += 4;
    }
    void words(std::span<int32_t> values) {
        for (int32_t& v : values)
            word(v);
    }
    void byte(uint8_t& value) {
        if (!out_.empty())
            out_[at_] = value;
        else if (fits(1))
            value = in_[at_];
        at_ += 1;
    }
    // An edit box's text in `units` characters.
    void text(int32_t field, size_t units) {
        const size_t unit_bytes = old_ ? 1 : 2;
        if (!out_.empty()) {
            const char* t = edit_boxes.field_text(field);
            // A text that fills all its units is stored without a terminator; the length limit
            // here and the fixed loop when reading both allow for that.
            const size_t n = t ? strnlen(t, units) : 0;
            for (size_t i = 0; i < units; ++i) {
                // Units beyond the text are written as zeros, and reading stops at the first zero.
                const char16_t c = i < n ? CodePage::widen_char(uint8_t(t[i])) : u'\0';
                out_[at_ + 2 * i] = uint8_t(c & 0xFF);
                out_[at_ + 2 * i + 1] = uint8_t(c >> 8);
            }
        } else if (fits(units * unit_bytes)) {
            std::string t;
            for (size_t i = 0; i < units; ++i) {
                const size_t p = at_ + i * unit_bytes;
                const char16_t c = old_ ? char16_t(in_[p]) : char16_t(in_[p] | in_[p + 1] << 8);
                if (c == 0) break;
                t.push_back(old_ ? char(c) : char(CodePage::narrow_char(c)));
            }
            edit_boxes.set_field_text(field, t.c_str());
        }
        at_ += units * unit_bytes;
    }
    void hosts(RecentHosts& hosts) {
        std::array<uint8_t, kRecentHostBlockBytes> block{};
        const size_t unit_bytes = old_ ? 1 : 2;
        if (!out_.empty()) {
            write_recent_hosts(hosts, block);
            for (size_t i = 0; i < block.size(); ++i) {
                const char16_t c = CodePage::widen_char(block[i]);
                out_[at_ + 2 * i] = uint8_t(c & 0xFF);
                out_[at_ + 2 * i + 1] = uint8_t(c >> 8);
            }
        } else if (fits(block.size() * unit_bytes)) {
            for (size_t i = 0; i < block.size(); ++i) {
                const size_t p = at_ + i * unit_bytes;
                // The older layout holds the block's bytes as they are; the current one stores
                // each byte as a widened 16-bit character, which has to be narrowed back before
                // the block can be decoded.
                block[i] =
                    old_ ? in_[p] : CodePage::narrow_char(char16_t(in_[p] | in_[p + 1] << 8));
            }
            // A damaged block is left out whole: the four entries stay cleared.
            read_recent_hosts(block, hosts);
        }
        at_ += block.size() * unit_bytes;
    }
    size_t position() const { return at_; }

private:
    bool fits(size_t n) const { return at_ + n <= in_.size(); }
    std::span<const uint8_t> in_;
    std::span<uint8_t> out_;
    bool old_ = false;
    size_t at_ = 0;
};

// The record's fields in order. The screen mode is written at 590 and again at the end; only
// the one at the end is read.
void walk_fields(FieldWalk& f, bool reading) {
    ScreenManager& sm = screen_manager;
    SoundSystem& sound = sound_system;
    f.text(5, 15);
    f.text(6, 5);
    f.text(7, 15);
    f.text(0, 256);
    f.word(game_session.game_speed);
    f.word(sm.help_tips);
    // A local copy takes this earlier word, so reading it does not disturb the live screen mode.
    int32_t mode_written = display.screen_mode;
    f.word(mode_written);
    f.word(map_view.zoom);
    f.word(key_scroller.speed_mode);
    f.word(sound.enabled);
    // Volumes pass through locals because they have to be set by apply_volume. If a short file
    // lacks them, the current ones are applied again.
    std::array<int32_t, 3> volumes = {current_volume(0), current_volume(1), current_volume(2)};
    f.words(volumes);
    f.words(game_session.chapter_best);
    f.word(game_session.economic_best);
    f.word(kept.word_638);
    f.word(kept.network_word);
    f.words(front_end_state.difficulties);
    f.word(mouse.cursor_set);
    f.hosts(net_session.recent_hosts);
    // The first trail is written out by hand because two kept words lie between its fields; the
    // other two trails share the loop below.
    TrailBlock& t1 = game_session.trail_blocks[0];
    f.word(t1.played);
    f.word(kept.multiplayer_838);
    f.word(t1.position);
    f.word(kept.multiplayer_846);
    f.word(t1.start_time);
    f.words(std::span(t1.best_times).first(size_t(kTrailBestSlots[0])));
    f.word(sm.speech_flag);
    for (size_t t = 1; t < 3; ++t) {
        TrailBlock& b = game_session.trail_blocks[t];
        f.word(b.played);
        f.word(b.position);
        f.word(b.start_time);
        f.words(std::span(b.best_times).first(size_t(kTrailBestSlots[t])));
    }
    f.byte(power_panel.hint_shown);
    f.byte(kept.byte_1323);
    f.word(display.screen_mode);
    if (reading)
        for (int32_t i = 0; i < 3; ++i)
            apply_volume(i, volumes[size_t(i)]);
}

// What every reading starts from, file or not.
void set_reading_defaults() {
    // These are the values a field falls back to when a short file ends before it. Fields not set
    // here, such as the game speed, keep what they had.
    ScreenManager& sm = screen_manager;
    front_end_state.difficulties.fill(1);
    net_session.recent_hosts = {};
    for (size_t t = 0; t < 3; ++t) {
        TrailBlock& b = game_session.trail_blocks[t];
        b.played = 0;
        b.position = 0;
        b.start_time = kTrailStartTimes[t];
        b.best_times.fill(-1);
    }
    // Gives multiplayer_838 its initial 2 and the other kept values 0.
    kept = {};
    power_panel.hint_shown = 0;
    sm.speech_flag = 1;
}

// The steps after every reading.
void finish_reading() {
    // Unlike the other kept values, this byte is not carried from file to file: it is cleared
    // after a reading and so goes out as 0.
    kept.byte_1323 = 0;
    edit_boxes.begin_edit(kIdleField);
    // The stored zoom is read to keep the field order but then dropped, so the view starts at 0.
    map_view.zoom = 0;
    // Comes last because the trail blocks must already hold their defaults or the file's values.
    game_session.compute_trail_start_times(0);
}

std::string settings_path() {
    char folder[kPathSize];
    user_game_folder(folder, 1);
    return platform::resolve_path(std::string(folder) + kSettingsFileName);
}

}  // namespace

std::array<uint8_t, kSettingsFileBytes> settings_record() {
    std::array<uint8_t, kSettingsFileBytes> record{};
    FieldWalk f{std::span<uint8_t>(record)};
    walk_fields(f, false);
    // The older screen mode word at 590 carries the same mode.
    return record;
}

void apply_settings_defaults() {
    set_reading_defaults();
    // The same four edit boxes that walk_fields stores; a box added there needs clearing here.
    for (const int32_t field : {0, 5, 6, 7})
        edit_boxes.clear_field(field);
    SoundSystem& sound = sound_system;
    sound.enabled = 1;
    for (int32_t i = 0; i < 3; ++i)
        apply_volume(i, kDefaultVolumes[size_t(i)]);
    // Has to follow set_reading_defaults, which resets this word to 0.
    kept.network_word = kNetworkWordDefault;
    mouse.cursor_set = 0;
    finish_reading();
}

void apply_settings_record(std::span<const uint8_t> bytes) {
    set_reading_defaults();
    // The length alone selects the layout: 999 bytes are read as the older one, 1000 as the
    // current one.
    FieldWalk f(bytes, bytes.size() < kCurrentLayoutLeast);
    walk_fields(f, true);
    // A stored value below 2 is raised to 2; larger ones pass unchanged.
    kept.multiplayer_838 = std::max(kept.multiplayer_838, kMultiplayerWordLeast);
    finish_reading();
}

void load_settings_file() {
    std::FILE* file = std::fopen(settings_path().c_str(), "rb");
    if (!file) return apply_settings_defaults();
    // Nothing past the record's length is read: a larger file is not ours to take whole.
    std::vector<uint8_t> bytes(kSettingsFileBytes);
    // Cut to the bytes read, because the choice of layout and the end-of-data tests both rely on
    // the true length.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    apply_settings_record(bytes);
}

void save_settings_file() {
    const std::array<uint8_t, kSettingsFileBytes> record = settings_record();
    const std::span<const uint8_t> whole(record);
    // Through a temporary file: a failed write keeps the old settings.
    platform::write_file_replacing(settings_path(), std::span(&whole, 1));
}
