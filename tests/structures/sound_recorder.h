#pragma once
// Records the effect groups the structure handlers play while it lives, in order, and puts the
// game's own sink back afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "structures/phase_runner.h"

class SoundRecorder {
public:
    SoundRecorder() : before_(structure_sound_sink) {
        heard().clear();
        structure_sound_sink = [](int32_t group, int32_t, int32_t) { heard().push_back(group); };
    }
    ~SoundRecorder() { structure_sound_sink = before_; }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    static std::vector<int32_t>& heard() {
        static std::vector<int32_t> groups;
        return groups;
    }
    // "group x count" of every group heard since `from`, by group number.
    static std::string counts(size_t from = 0) {
        std::vector<int32_t> n(256, 0);
        for (size_t i = from; i < heard().size(); ++i)
            ++n[size_t(heard()[i]) & 255];
        std::string out;
        for (size_t g = 0; g < n.size(); ++g)
            if (n[g] != 0)
                out += (out.empty() ? "" : " ") + std::to_string(g) + "x" + std::to_string(n[g]);
        return out;
    }

private:
    StructureSoundSink before_;
};
