#pragma once
// Names of the sound files the game reads, relative to the data folder with '/' separators.
#include <vector>

namespace datagen {

// Kinds of sound beside the effect groups 1..261.
enum : int {
    SOUND_AMBIENT = 300,       // ambient loops
    SOUND_SPEECH_LINES = 400,  // numbered speech lines
    SOUND_UNIT_SPEECH = 401,   // units' acknowledgements
    SOUND_ENGINEER_SPEECH = 402,
    SOUND_OTHER_SPEECH = 403,  // advisor, warnings, tutorial, remarks, campaign
};

struct SoundName {
    int group;         // effect group 1..261, or one of the kinds above
    const char* path;  // e.g. "fx/chop1 22k.wav"
};

// Every .wav file, each name once (names that differ only in letter case are one file).
const std::vector<SoundName>& sound_names();
// Every .raw music track.
const std::vector<const char*>& music_names();

}  // namespace datagen
