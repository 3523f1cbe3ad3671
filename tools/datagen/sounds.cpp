/*
 * Synthesises the wave files, music tracks and volume list of a data folder from names and groups
 * alone, in integer arithmetic. write_sounds walks the two name lists: synthesise_sound picks a
 * character from group and path and fills samples from oscillators and noise, wav_bytes wraps
 * them, and music_bytes builds raw stereo directly. Phases are unsigned, in 1/65536 turns, so they
 * may wrap freely; envelopes run from 0 to 256. The hash of the name feeds pitch and noise, so
 * renaming a file can change how it sounds.
 */
#include "tools/datagen/sounds.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "tools/datagen/formats.h"

namespace datagen {

// A table of 1,024 steps built by the Bhaskara approximation, in integers only, so every machine
// computes the same.
int sine(uint32_t phase) {
    static const auto table = [] {
        std::array<int16_t, 1024> t{};
        for (int i = 0; i < 1024; ++i) {
            // Half-degree steps keep the table smooth: x in 0..359 half degrees of one half turn.
            const int64_t half_turn = i < 512 ? i : i - 512;
            const int64_t x = half_turn * 180 * 2 / 512;  // in half degrees, 0..359
            // With x = 180, a quarter turn, this is 129600 * 32767 / 129600 = 32767, the peak. The
            // product before the division is about 4.2 billion, too big for a 32-bit int, hence
            // int64_t.
            const int64_t value = 4 * x * (360 - x) * 32767 / (162000 - x * (360 - x));
            t[size_t(i)] = int16_t(i < 512 ? value : -value);
        }
        return t;
    }();
    // The mask drops whole turns and the shift maps 65,536 phase steps onto 1,024 entries: phase
    // 16384 reads entry 256, the positive peak.
    return table[(phase & 0xFFFF) >> 6];
}

namespace {

// FNV-1a in 32 bits, relying on unsigned wrap-around. The cast to uint8_t stops bytes above 127
// from being sign-extended where char is signed, which would change the hash between platforms.
uint32_t hash_name(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

struct Noise {
    // Must not be 0: the xorshift steps would keep it there and each sample would be -32768. The
    // callers seed with h | 1 for that reason.
    uint32_t state;
    int next() {  // -32768..32767
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state & 0xFFFF) - 32768;
    }
};

enum class Character { click, thud, chime, hiss, call, tool, voice };

bool has(std::string_view name, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return name.find(w) != std::string_view::npos; });
}

// The first matching family wins, so the order of the tests decides names that fit several:
// "waterfall" contains "fall" but is a hiss, because "water" is tested earlier. Words match
// anywhere in the path and must be lower case, as the path is lowered first. A path that matches
// nothing, such as "fx/chop1 22k.wav", is a tool.
Character character_of(const SoundName& sound) {
    std::string lower(sound.path);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Speech is settled by group before the word lists, so a spoken line with "fire" in its name
    // stays a voice.
    if (sound.group >= SOUND_SPEECH_LINES) return Character::voice;
    if (has(lower,
            {"button", "click", "key.wav", "menusl", "rollover", "dice", "table", "drag", "exit"}))
        return Character::click;
    if (has(lower, {"chapel", "church", "cathedral", "gold", "bell", "maypole", "skirmish master"}))
        return Character::chime;
    if (has(lower, {"burn", "fire", "wind", "gust", "ocean", "water", "stream", "pour", "splash",
                    "steam", "bub", "lap", "flies", "broom", "saw", "harvest", "rope", "swish"}))
        return Character::hiss;
    if (has(lower, {"moo",    "bark",  "talk",  "whinny", "cluck", "gull", "crow", "baby",
                    "scream", "grunt", "snort", "wolf",   "lion",  "bear", "dog",  "pig",
                    "girl",   "bird",  "gauk",  "breath", "ghost", "cam"}))
        return Character::call;
    if (has(lower, {"hit", "dth", "die", "drop", "thud", "impact", "smash", "wreck", "fall", "dump",
                    "crumble", "roll", "death", "splat", "slaughter", "decimate", "bighit"}))
        return Character::thud;
    return Character::tool;
}

}  // namespace

std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    // Byte by byte: g++ 12 at -O3 misreads a range insert into an empty vector as an overflow.
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    const uint32_t data = uint32_t(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the 44-byte header: 100 samples give data =
    // 200 and a size of 236.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(SOUND_RATE);
    u32(SOUND_RATE * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    const size_t start = out.size();
    out.resize(start + data);
    for (size_t i = 0; i < samples.size(); ++i) {
        out[start + 2 * i] = uint8_t(uint16_t(samples[i]));
        out[start + 2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return out;
}

std::vector<int16_t> synthesise_sound(const SoundName& sound) {
    const uint32_t h = hash_name(sound.path);
    Noise noise{h | 1};
    const Character kind = character_of(sound);
    // Distinct per group: each group has its own pitch; variants differ a little.
    const uint32_t group_key = sound.group < SOUND_AMBIENT ? uint32_t(sound.group) : h;
    // Lies between 180 and 718. Group 10 contributes 370, so its variants fall between 550 and 589
    // depending on the name; ambient and speech sounds take their key from the hash instead.
    const int base = 180 + int((group_key * 37) % 500) + int(h % 40);
    int ms = 200;
    switch (kind) {
        case Character::click:
            ms = 40;
            break;
        case Character::thud:
            ms = 180;
            break;
        case Character::chime:
            ms = 400;
            break;
        case Character::hiss:
            ms = sound.group == SOUND_AMBIENT ? 1000 : 220;
            break;
        case Character::call:
            ms = 260;
            break;
        case Character::tool:
            ms = 150;
            break;
        case Character::voice:
            // A lord's jingle announces him under his name and shield: long enough to be seen.
            ms = std::string_view(sound.path).find("general_message") != std::string_view::npos
                     ? 1500
                     : 250;
            break;
    }
    const int n = SOUND_RATE * ms / 1000;
    std::vector<int16_t> out(static_cast<size_t>(n));
    uint32_t phase = 0, phase2 = 0, phase3 = 0;
    int low = 0;
    for (int i = 0; i < n; ++i) {
        // Envelope 0..256: a short attack, then a decay to silence at the end.
        const int attack = std::min(i * 256 / std::max(1, SOUND_RATE / 400), 256);
        const int decay = (n - i) * 256 / n;
        int env = std::min(attack, 256) * decay / 256;
        int v = 0;
        switch (kind) {
            case Character::click:
                // Hertz times 65536 / SOUND_RATE is the phase step for one sample: 2,500 Hz gives
                // 7430, about 9 samples a turn. The other oscillators use the same conversion.
                phase += uint32_t(2000 + base) * 65536 / SOUND_RATE;
                v = i < 40 ? noise.next() / 2 : sine(phase) / 2;
                env = env * env / 256;
                break;
            case Character::thud:
                // The pitch sinks by up to 60 Hz but not below 40: base 300 starts at 100 and ends
                // at 41, while base 180 starts at 60 and reaches the floor a third of the way in.
                phase += uint32_t(std::max(40, base / 3 - i * 60 / n)) * 65536 / SOUND_RATE;
                // A one-pole low-pass: low moves a sixteenth of the way towards each noise value,
                // which leaves a dull rumble. It is declared outside the loop because it carries
                // over between samples.
                low += (noise.next() - low) / 16;
                v = sine(phase) * 3 / 4 + low / 2;
                env = env * env / 256;
                break;
            case Character::chime:
                phase += uint32_t(base * 2) * 65536 / SOUND_RATE;
                phase2 += uint32_t(base * 5) * 65536 / SOUND_RATE;
                phase3 += uint32_t(base * 3) * 65536 / SOUND_RATE;
                v = sine(phase) / 2 + sine(phase2) / 5 + sine(phase3) / 4;
                break;
            case Character::hiss:
                low += (noise.next() - low) / (2 + int(h % 6));
                v = sound.group == SOUND_AMBIENT ? low / 2 : low;
                if (sound.group == SOUND_AMBIENT) env = 200;  // loops hold their level
                break;
            case Character::call: {
                // A rising then falling whistle.
                const int sweep = i < n / 2 ? i * 400 / n : (n - i) * 400 / n;
                // sweep climbs to about 200 at the middle and returns to near 0, so the whistle
                // spans base to base + 200 Hz, with its octave on phase2.
                phase += uint32_t(base + sweep) * 65536 / SOUND_RATE;
                phase2 += uint32_t((base + sweep) * 2) * 65536 / SOUND_RATE;
                v = sine(phase) * 2 / 3 + sine(phase2) / 4;
                break;
            }
            case Character::tool:
                phase += uint32_t(base * 2) * 65536 / SOUND_RATE;
                low += (noise.next() - low) / 4;
                v = low / 2 + sine(phase) / 3;
                env = env * env / 256;
                break;
            case Character::voice: {
                // A voiced tone: a pitch per speaker (from the name's first part), shaped by two
                // moving "vowel" bands so that it sounds spoken rather than played.
                const std::string_view path(sound.path);
                // Files that share the text before the first underscore share a pitch; with no
                // underscore find returns npos and the whole path is hashed.
                const uint32_t speaker = hash_name(path.substr(0, path.find('_')));
                const int pitch = 95 + int(speaker % 140);
                phase += uint32_t(pitch) * 65536 / SOUND_RATE;
                const int saw = int(phase & 0xFFFF) - 32768;
                // i * 5 / n runs from 0 to 4, so its low bit cuts the sound into five parts whose
                // second band alternates 1100, 700, 1100, 700, 1100 Hz.
                const int syllable = (i * 5 / n) & 1;
                phase2 += uint32_t(syllable ? 700 : 1100) * 65536 / SOUND_RATE;
                v = saw / 3 + (sine(phase2) / 3) * (saw > 0 ? 1 : -1) / 2;
                env = env * (160 + sine(uint32_t(i) * 8 * 65536 / SOUND_RATE * 6) / 400) / 256;
                break;
            }
        }
        // Halving leaves headroom for the mix, and the clamp keeps the value in range before it is
        // narrowed to int16_t.
        out[size_t(i)] = int16_t(std::clamp(v * env / 256 / 2, -32767, 32767));
    }
    return out;
}

std::vector<uint8_t> music_bytes(const std::string& name) {
    const uint32_t h = hash_name(name);
    Noise choice{h | 1};
    // A few bars of a tune on a pentatonic scale over a drone, 2.5 seconds; the tracks loop.
    static constexpr int SCALE[] = {220, 247, 277, 330, 370, 440, 494, 554, 659, 740};
    const int frames = SOUND_RATE * 5 / 2;
    // Four, five or six notes a second by name, that is 5512, 4410 or 3675 samples each.
    const int note_len = SOUND_RATE / (4 + int(h % 3));
    const int drone = SCALE[h % 3] / 2;
    // Four bytes a frame, left then right: 55,125 frames make 220,500 bytes, which the loop fills
    // exactly.
    std::vector<uint8_t> out(size_t(frames) * 4);
    size_t at = 0;
    uint32_t phase = 0, drone_phase = 0;
    int note = SCALE[h % 10];
    for (int i = 0; i < frames; ++i) {
        if (i % note_len == 0) note = SCALE[uint32_t(choice.next() + 32768) % 10];
        const int in_note = i % note_len;
        phase += uint32_t(note) * 65536 / SOUND_RATE;
        drone_phase += uint32_t(drone) * 65536 / SOUND_RATE;
        // Each note reaches full level within 4 samples, then falls in a straight line towards
        // silence as the next one starts.
        const int env = std::min(in_note * 64, 256) * (note_len - in_note) / note_len;
        // Folding the ramp with abs gives a triangle wave: phase 0 yields 32768 and phase 32768
        // yields -32768.
        const int tri = 2 * std::abs(int(phase & 0xFFFF) - 32768) - 32768;
        const int melody = tri * env / 256 / 4;
        const int bass = sine(drone_phase) / 6;
        // A fade at both ends so the loop point does not click.
        const int edge = std::min({i, frames - i, SOUND_RATE / 20}) * 256 / (SOUND_RATE / 20);
        const int left = (melody * 3 / 4 + bass) * edge / 256;
        const int right = (melody / 2 + bass) * edge / 256;
        for (int s : {left, right}) {
            const auto v = uint16_t(int16_t(std::clamp(s, -32767, 32767)));
            out[at++] = uint8_t(v);
            out[at++] = uint8_t(v >> 8);
        }
    }
    return out;
}

std::string volume_list() {
    std::string text = "Volumes of the sound files, 0 to 127, one file a line.\n";
    auto line = [&](std::string path, int volume) {
        // path is a copy, so swapping the separators leaves the shared name list untouched.
        std::replace(path.begin(), path.end(), '/', '\\');
        text += "\"" + path + "\"\t" + std::to_string(volume) + "\n";
    };
    // The game keeps the first 1,000 entries: the effects, ambient loops, numbered speech lines
    // and music are listed; other speech plays at the volume of an unlisted file.
    for (const SoundName& sound : sound_names()) {
        if (sound.group > SOUND_SPEECH_LINES) continue;
        line(sound.path, sound.group == SOUND_SPEECH_LINES ? 110
                         : sound.group == SOUND_AMBIENT    ? 70
                                                           : 100);
    }
    for (const char* music : music_names())
        line(music, 90);
    return text;
}

bool write_sounds(const std::string& folder) {
    for (const SoundName& sound : sound_names()) {
        const std::string path = folder + "/" + sound.path;
        if (!write_file(path, wav_bytes(synthesise_sound(sound)))) {
            std::fprintf(stderr, "ombrevia-data: cannot write %s\n", path.c_str());
            return false;
        }
    }
    for (const char* music : music_names()) {
        const std::string path = folder + "/" + music;
        if (!write_file(path, music_bytes(music))) {
            std::fprintf(stderr, "ombrevia-data: cannot write %s\n", path.c_str());
            return false;
        }
    }
    const std::string text = volume_list();
    return write_file(folder + "/fx/volume.txt", std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace datagen
