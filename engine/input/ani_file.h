#pragma once
// Reader of animated cursor files (.ani): a RIFF "ACON" file with an "anih" header, optional
// "rate" (per-step display times in 1/60 s) and "seq " (per-step frame numbers) chunks, and a
// "fram" list of "icon" chunks, each a whole .cur or .ico file. Frames come out as 32-bit colour
// pictures with their hot spots, ready for the platform's cursors.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/window.h"

enum class AniError {
    none,
    cannot_open,   // the file cannot be opened or read
    not_animated,  // no RIFF "ACON" header
    truncated,     // a chunk runs past its container
    bad_header,    // the "anih" chunk is missing, short, or counts out of range
    bad_sequence,  // "rate" or "seq " shorter than the steps, or a step names no frame
    bad_frame,     // a frame is not a readable icon or cursor
    unsupported,   // a frame in a form this reader does not take (compressed, PNG)
    frame_count,   // the frame list holds fewer frames than the header says
};
const char* ani_error_text(AniError error);

// Bounds on what a file may ask for; real cursors are far inside them.
inline constexpr int32_t kAniMaxFrames = 256;
inline constexpr int32_t kAniMaxSteps = 1024;
inline constexpr int32_t kAniMaxSide = 256;
// Display times are counted in sixtieths of a second.
inline constexpr uint32_t kAniJiffyMs = 1000;
inline constexpr uint32_t kAniJiffiesPerSecond = 60;

struct AniCursor {
    std::vector<platform::CursorFrame> frames;
    std::vector<platform::CursorStep> steps;
};

// Reads a whole file's bytes; on failure `out` is left empty.
AniError read_ani(std::span<const uint8_t> bytes, AniCursor& out);
AniError read_ani_file(const std::string& path, AniCursor& out);
// One .cur or .ico file (its first image) as a cursor frame.
AniError read_cursor_image(std::span<const uint8_t> bytes, platform::CursorFrame& out);
