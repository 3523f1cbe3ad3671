/*
 * Builds a short clip for each entry of the video name list and encodes it to disk under that
 * entry's name. The entry's shape picks size, length and text scale, and a hash of its name picks
 * colours, castle position and pitch, so nothing is random and the same name gives the same clip.
 * The costly still picture is painted once when the clip is made; the clip's draw callback then
 * copies it and adds only what moves, so frames don't depend on each other. Sound is computed
 * whole, to the length of the pictures.
 */
#include "tools/datagen/videos.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/datagen/art_canvas.h"
#include "tools/datagen/sounds.h"

namespace datagen {

namespace {

constexpr int kFrameRate = 10;

// `scale` multiplies the lettering, line spacing and progress bar of title cards; the menu scene
// sizes everything from width and height instead.
struct Shape {
    int width, height, frames, scale;
};

Shape shape_of(VideoShape shape) {
    switch (shape) {
        case VideoShape::full:
            return {640, 480, 20, 4};
        case VideoShape::menu:
            return {256, 192, 20, 2};
        case VideoShape::portrait:
            break;
    }
    return {120, 120, 15, 1};
}

// 32-bit FNV-1a over the whole name, extension included. The cast to uint8_t keeps the result the
// same whether plain char is signed or not.
uint32_t hash_of(const std::string& name) {
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// The name without its extension, cut at underscores into lines that fit the card.
std::vector<std::string> title_lines(const std::string& name, int width, int scale) {
    const std::string stem = name.substr(0, name.rfind('.'));
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    // Greedy wrapping: a word joins the line while the result leaves 8 * scale pixels spare,
    // otherwise it starts the next line and the underscore at the break is dropped. A single word
    // that is too wide still gets a line of its own, uncut. The last word's cut is stem.size(), so
    // `at` passes the end and the loop stops.
    while (at <= stem.size()) {
        const size_t cut = std::min(stem.find('_', at), stem.size());
        const std::string word = stem.substr(at, cut - at);
        const std::string joined = line.empty() ? word : line + "_" + word;
        if (!line.empty() && pixel_text_width(joined, scale) > width - 8 * scale) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        at = cut + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A canvas as 24-bit RGB rows.
std::vector<uint8_t> rgb_rows(const Canvas16& c) {
    std::vector<uint8_t> rgb(c.pixels.size() * 3);
    for (size_t i = 0; i < c.pixels.size(); ++i) {
        int r, g, b;
        rgb_of(c.pixels[i], r, g, b);
        rgb[3 * i] = uint8_t(r);
        rgb[3 * i + 1] = uint8_t(g);
        rgb[3 * i + 2] = uint8_t(b);
    }
    return rgb;
}

// The title card: the name over a colour of its own, in a gold frame; 24-bit RGB rows.
std::vector<uint8_t> title_card(const std::string& name, const Shape& s) {
    const uint32_t h = hash_of(name);
    Canvas16 card(s.width, s.height, rgb555(40 + int(h % 60), 30 + int(h / 60 % 50), 60));
    card.frame_rect(2, 2, s.width - 4, s.height - 4, rgb555(220, 180, 60));
    const auto lines = title_lines(name, s.width, s.scale);
    const int line_height = 10 * s.scale;
    // Centres the block of lines, then lifts it by 4 * scale, away from the bar at the bottom. Two
    // lines on a 120-pixel portrait start at (120 - 20) / 2 - 4 = 46.
    int y = (s.height - int(lines.size()) * line_height) / 2 - 4 * s.scale;
    for (const std::string& line : lines) {
        draw_pixel_label(card, s.width / 2, y, line, rgb555(250, 240, 200), rgb555(0, 0, 0),
                         s.scale);
        y += line_height;
    }
    return rgb_rows(card);
}

// The menus' video box: a plain view of hills and a castle under a sky tinted by the name, with
// no words, as the menu's own backgrounds are; a cloud drifting across shows that it plays.
Canvas16 menu_scene(const std::string& name, const Shape& s) {
    const uint32_t h = hash_of(name);
    const int w = s.width, ht = s.height;
    Canvas16 c(w, ht, rgb555(60, 50, 40));
    for (int y = 0; y < ht * 2 / 3; ++y)
        c.fill_rect(0, y, w, 1,
                    rgb555(40 + int(h % 40) + y * 100 / ht, 60 + y * 110 / ht,
                           110 + int(h / 40 % 60) + y * 50 / ht));
    c.fill_ellipse(w / 4, ht * 3 / 4, w / 2, ht / 4, rgb555(70, 120, 60));
    c.fill_ellipse(w * 3 / 4, ht * 4 / 5, w / 2, ht / 4, rgb555(60, 105, 55));
    c.fill_rect(0, ht * 5 / 6, w, ht - ht * 5 / 6, rgb555(55, 95, 50));
    const uint16_t stone = rgb555(45, 40, 50);
    // The hash moves the castle from 20 pixels left of centre to 19 right. `base` is the first row
    // below the sky, and wall and towers all stand on it.
    const int cx = w / 2 + int(h % 40) - 20, base = ht * 2 / 3;
    c.fill_rect(cx - w / 8, base - ht / 6, w / 4, ht / 6, stone);
    // k takes only -1 and 1: one tower centred on each end of the wall.
    for (int k = -1; k <= 1; k += 2)
        c.fill_rect(cx + k * w / 8 - w / 32, base - ht / 4, w / 16, ht / 4, stone);
    c.fill_rect(cx - w / 32, base - ht / 3, w / 16, ht / 3, stone);
    return c;
}

void draw_menu_frame(const Canvas16& scene, const Shape& s, int frame, std::vector<uint8_t>& rgb) {
    Canvas16 c = scene;
    // On the 256-wide menu shape x runs from -42 at frame 0 to 281 at frame 19, so the cloud
    // enters from beyond the left edge and leaves past the right.
    const int x = -s.width / 6 + (s.width + s.width / 3) * frame / s.frames, y = s.height / 6;
    const uint16_t cloud = rgb555(235, 235, 240);
    c.fill_ellipse(x, y, s.width / 10, s.height / 16, cloud);
    c.fill_ellipse(x + s.width / 14, y - s.height / 30, s.width / 12, s.height / 14, cloud);
    rgb = rgb_rows(c);
}

// A frame: the card with a bar that fills as the clip plays, so that a still picture is told
// from a playing one.
void draw_frame(const std::vector<uint8_t>& card, const Shape& s, int frame,
                std::vector<uint8_t>& rgb) {
    rgb = card;
    const int bar_y = s.height - 12 * s.scale, bar_height = 4 * s.scale;
    // Counting from frame + 1 shows some bar at once and fills it exactly on the last frame: a
    // portrait goes from 104 * 1 / 15 = 6 pixels to 104.
    const int filled = (s.width - 16) * (frame + 1) / s.frames;
    for (int y = bar_y; y < bar_y + bar_height; ++y)
        for (int x = 8; x < s.width - 8; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(s.width) + size_t(x)) * 3];
            const bool lit = x - 8 < filled;
            p[0] = lit ? 90 : 20;
            p[1] = lit ? 200 : 20;
            p[2] = lit ? 90 : 20;
        }
}

// A steady tone with soft ends, its pitch chosen by the name.
std::vector<int16_t> tone(const std::string& name, int samples) {
    // Phase advance per sample for a frequency of 220 to 659, with 65536 units to a cycle. The
    // largest product, 659 * 65536, still fits in 32 bits.
    const uint32_t step = uint32_t(220 + hash_of(name) % 440) * 65536 / SOUND_RATE;
    const int ramp = SOUND_RATE / 50;
    std::vector<int16_t> out(static_cast<size_t>(samples));
    uint32_t phase = 0;
    for (int i = 0; i < samples; ++i, phase += step) {
        // Distance to the nearer end, capped at a fiftieth of a second: the first and last samples
        // are silent, which avoids clicks.
        const int edge = std::min({i, samples - 1 - i, ramp});
        out[size_t(i)] = int16_t(sine(phase) / 4 * edge / ramp);
    }
    return out;
}

}  // namespace

platform::VideoClip stand_in_clip(const VideoName& video) {
    const Shape s = shape_of(video.shape);
    platform::VideoClip clip;
    clip.width = s.width;
    clip.height = s.height;
    clip.frame_rate = kFrameRate;
    clip.frame_count = s.frames;
    if (video.shape == VideoShape::menu) {
        // Picture and shape are captured by value, since the callback runs after this function has
        // returned.
        clip.draw = [scene = menu_scene(video.name, s), s](int32_t frame,
                                                           std::vector<uint8_t>& rgb) {
            draw_menu_frame(scene, s, frame, rgb);
        };
    } else {
        clip.draw = [card = title_card(video.name, s), s](int32_t frame,
                                                          std::vector<uint8_t>& rgb) {
            draw_frame(card, s, frame, rgb);
        };
    }
    clip.sound_rate = SOUND_RATE;
    // Multiplying before dividing keeps half seconds: 15 frames at 10 a second give 1.5 seconds of
    // sound, not 1.
    clip.sound = tone(video.name, SOUND_RATE * s.frames / kFrameRate);
    return clip;
}

bool write_videos(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder + "/binks", ec);
    for (const VideoName& video : video_names()) {
        std::string why;
        const std::string path = folder + "/binks/" + video.name;
        if (!platform::video_write_clip(path, stand_in_clip(video), why)) {
            std::fprintf(stderr, "ombrevia-data: %s: %s\n", path.c_str(), why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace datagen
