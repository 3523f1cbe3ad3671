// Rules the drawing code relies on in the stand-in art.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "engine/gfx/rle_blit.h"
#include "structures/structure_types.h"
#include "tools/datagen/art.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/videos.h"
#include "ui/chat_drawing.h"

namespace {

TEST(Art, NoDrawnPixelEqualsTheColourKey) {
    // The picking guard and the button pixel test take the key for "nothing drawn here".
    for (const SpriteFileInfo& info : sprite_manifest()) {
        if (info.type == 2 || info.type == 3) continue;
        const ArtFile file = draw_sprite_file(info);
        for (size_t i = 0; i < file.images.size(); ++i)
            for (uint16_t p : file.images[i].image.pixels)
                ASSERT_NE(p, COLOUR_KEY_555) << info.name << " frame " << i + 1;
    }
}

TEST(Art, EachPlayersPeopleAndFlagsWearThePlayersOwnColour) {
    // The colour a player is known by is the one the panels and chat write his name in, a little
    // lighter where it is dark: colours are compared with their grey level taken away.
    auto chroma_distance = [](int r1, int g1, int b1, int r2, int g2, int b2) {
        const int m1 = (r1 + g1 + b1) / 3, m2 = (r2 + g2 + b2) / 3;
        const int dr = (r1 - m1) - (r2 - m2), dg = (g1 - m1) - (g2 - m2),
                  db = (b1 - m1) - (b2 - m2);
        return dr * dr + dg * dg + db * db;
    };
    auto nearest_player = [&](uint16_t c) {
        int r, g, b, best = -1, best_distance = 1 << 30;
        rgb_of(c, r, g, b);
        for (int p = 1; p <= 8; ++p) {
            const int32_t t = player_text_colour(p);  // 0xBBGGRR
            const int d = chroma_distance(r, g, b, t & 0xFF, t >> 8 & 0xFF, t >> 16 & 0xFF);
            if (d < best_distance) best = p, best_distance = d;
        }
        return best;
    };
    // A troop's body, the network owner flag on engines and workshops, and the map's flags.
    for (int number : {18, 189, 76}) {
        const ArtFile file = draw_sprite_file(sprite_file_info(number));
        for (int player = 1; player <= 8; ++player) {
            const int32_t slot = palette_slot(player, false, DEFAULT_COLOUR_PALETTE_MAP);
            ASSERT_GE(slot, 0);
            const uint16_t worn = file.palettes[size_t(slot)][player_index(10)];
            EXPECT_EQ(nearest_player(worn), player)
                << "file " << number << ", player " << player << " in palette " << slot;
        }
    }
}

TEST(Art, HighlightFramesHaveTheSizeOfTheirPictures) {
    struct Pair {
        int file, picture, overlay;
    };
    std::vector<Pair> pairs;
    for (int f : {1, 2, 3, 7, 8, 9, 13, 14, 15, 48, 49, 50, 54, 55, 56, 60, 61, 62})
        pairs.push_back({156, f, f + 3});
    for (int f : {24, 27, 39, 42, 97, 179}) {
        pairs.push_back({156, f, f + 1});
        pairs.push_back({156, f, f + 2});
    }
    pairs.push_back({156, 91, 92});
    for (int f : {112, 113, 114, 121, 122, 123, 130, 131, 132, 192, 193, 194})
        pairs.push_back({156, f, f - 3});  // text-button highlights and their masks
    for (int f = 1; f <= 16; ++f)
        pairs.push_back({134, f, f + 16});
    for (int f = 1; f <= 72; ++f)
        pairs.push_back({141, f, f + 80});
    for (int f = 1; f <= 8; ++f)
        pairs.push_back({169, f, f + 8});
    for (int f = 1; f <= 101; ++f)
        pairs.push_back({85, f, f + 101});
    pairs.push_back({164, 5, 7});
    pairs.push_back({148, 1, 2});
    int loaded = 0;
    ArtFile file;
    for (const Pair& pair : pairs) {
        if (pair.file != loaded)
            file = draw_sprite_file(sprite_file_info(pair.file)), loaded = pair.file;
        const Canvas16& a = file.images.at(size_t(pair.picture - 1)).image;
        const Canvas16& b = file.images.at(size_t(pair.overlay - 1)).image;
        EXPECT_EQ(a.width, b.width) << pair.file << ": " << pair.picture << "/" << pair.overlay;
        EXPECT_EQ(a.height, b.height) << pair.file << ": " << pair.picture << "/" << pair.overlay;
    }
}

TEST(Art, TilesAndStripsHaveTheirFixedShapes) {
    for (const SpriteFileInfo& info : sprite_manifest()) {
        if (info.type != 3 && info.type != 5) continue;
        const ArtFile file = draw_sprite_file(info);
        ASSERT_EQ(file.images.size(), size_t(info.frames)) << info.name;
        for (size_t i = 0; i < file.images.size(); ++i) {
            const ArtImage& image = file.images[i];
            if (image.repeat) continue;
            if (info.type == 5) {
                // Strips are read as raw rows of 30 pixels, at least 167 of them, opaque.
                ASSERT_EQ(image.image.width, TILE_WIDTH) << info.name;
                ASSERT_GE(image.image.height, 167) << info.name;
                for (uint16_t p : image.image.pixels)
                    ASSERT_NE(p, CANVAS_KEY) << info.name;
                continue;
            }
            // The diamond is opaque; an upper part fits the cell and reaches 7 rows into it.
            for (int y = 0; y < TILE_HEIGHT; ++y) {
                for (int x = 0; x < TILE_WIDTH; ++x) {
                    if (!in_tile_diamond(x, y)) continue;
                    ASSERT_NE(image.image.at(x, y), CANVAS_KEY) << info.name << " " << i + 1;
                }
            }
            if (image.upper.height > 0) {
                EXPECT_LE(image.upper_x + image.upper.width, TILE_WIDTH) << info.name;
                EXPECT_EQ(image.offset_y, image.upper.height - 7) << info.name;
            }
        }
    }
}

TEST(Art, TheSetUpViewsPicturesFitTheirPlaces) {
    const ArtFile icons = draw_sprite_file(sprite_file_info(46));
    struct Range {
        const char* what;
        int first, last, most_width, most_height;
    };
    const Range ranges[] = {
        // In the 18-pixel slot rows: badges in the 70-wide colour column (they are the goals'
        // running marker too), shields before the name, which starts 24 pixels in.
        {"team badges", 204, 209, 66, 18},
        {"slot shields", 470, 477, 20, 18},
        // Five steps 70 apart from x 20 within the options area, which ends at x 370; each
        // marker covers one 60x27 step button.
        {"handicap bar", 674, 674, 350, 27},
        {"handicap markers", 675, 679, 60, 27},
    };
    for (const Range& r : ranges)
        for (int f = r.first; f <= r.last; ++f) {
            SCOPED_TRACE(r.what);
            const Canvas16& c = icons.images[size_t(f - 1)].image;
            EXPECT_LE(c.height, r.most_height) << f;
            EXPECT_LE(c.width, r.most_width) << f;
            EXPECT_GE(c.width, 8) << f;  // still a picture
        }
}

// The end-of-game list's marks stand in the 20 pixels above a player's name, 22 apart (the won
// marker and the stars, frames 139 and 138 of the third interface file), and a fallen lord's
// mark between "(" and the date, 20 pixels after it (frame 665 of the first).
TEST(Art, TheEndOfGameListsMarksFitAboveTheNames) {
    const struct {
        int file, first, last, most_width, most_height;
    } marks[] = {{156, 138, 139, 22, 20}, {46, 665, 665, 20, 16}};
    for (const auto& m : marks) {
        const ArtFile art = draw_sprite_file(sprite_file_info(m.file));
        for (int f = m.first; f <= m.last; ++f) {
            const Canvas16& c = art.images[size_t(f - 1)].image;
            EXPECT_LE(c.width, m.most_width) << m.file << "." << f;
            EXPECT_LE(c.height, m.most_height) << m.file << "." << f;
            EXPECT_GE(c.width, 8) << m.file << "." << f;  // still a picture
        }
    }
}

// The market's goods lists and its trade page show pitch by the pictures of goods kind 8 (small
// frame 2k + 42, big frame k + 98): they are pitch's own pictures, not a blank kind's.
TEST(Art, TheMarketShowsPitchByPitchsPictures) {
    const ArtFile icons = draw_sprite_file(sprite_file_info(46));
    const auto same = [&](int a, int b) {
        const Canvas16& x = icons.images[size_t(a - 1)].image;
        const Canvas16& y = icons.images[size_t(b - 1)].image;
        return x.width == y.width && x.height == y.height && x.pixels == y.pixels;
    };
    EXPECT_TRUE(same(2 * 8 + 42, 2 * 7 + 42));
    EXPECT_TRUE(same(8 + 98, 7 + 98));
    EXPECT_FALSE(same(2 * 9 + 42, 2 * 7 + 42));  // and another kind's picture is its own
}

// The object panels' frames carry no label: their right part lies under the minimap and the
// gold and population figures, where a label's letters would show between them.
TEST(Art, TheObjectPanelFramesCarryNoLabel) {
    const uint16_t letters = rgb555(250, 248, 240);  // the stand-in labels' white
    const ArtFile frames = draw_sprite_file(sprite_file_info(50));
    ASSERT_GE(frames.images.size(), 6u);
    for (const int f : {2, 4, 6}) {
        const Canvas16& c = frames.images[size_t(f - 1)].image;
        EXPECT_EQ(std::count(c.pixels.begin(), c.pixels.end(), letters), 0) << "frame " << f;
    }
}

// Pictures a player meets through the menus are drawn as what they stand for, not as the
// stand-in's numbered box (a box of the file's own tone with its frame number on it): the goals'
// goods pictures (141 + 2k for each goods kind a goal can name), the trail mission's gold and its
// mark of extra starting goods, the slots' portrait frames, and the hall of fame's side badges
// and row bars.
TEST(Art, TheGoalsAndTheHallOfFameDrawPicturesNotNumberedBoxes) {
    const SpriteFileInfo& info = sprite_file_info(46);
    const ArtFile icons = draw_sprite_file(info);
    const auto box_tone = [&info](int f) { return shade555(info.colour, 90 + (f % 4) * 8); };
    const auto dominant = [](const Canvas16& c) {
        std::map<uint16_t, int> counts;
        for (uint16_t p : c.pixels)
            if (p != CANVAS_KEY) ++counts[p];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    std::vector<int> frames;
    for (int kind : {2, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24})
        frames.push_back(141 + 2 * kind);
    for (int f : {730, 604, 547, 548, 554, 717, 718, 719, 728, 729, 749, 750})
        frames.push_back(f);
    for (int f : frames) {
        ASSERT_LE(size_t(f), icons.images.size());
        const Canvas16& c = icons.images[size_t(f - 1)].image;
        EXPECT_NE(dominant(c), box_tone(f)) << "frame " << f << " is a numbered box";
    }
    // The check tells a numbered box: the frame before the goals' first is one.
    EXPECT_EQ(dominant(icons.images[size_t(141 - 1)].image), box_tone(141));
    // A goal's picture is its goods' picture, as the market shows them (gold, frame 171).
    const Canvas16& gold_goal = icons.images[size_t(141 + 2 * 15 - 1)].image;
    const Canvas16& gold = icons.images[size_t(15 + 98 - 1)].image;
    EXPECT_EQ(dominant(gold_goal), dominant(gold));
}

TEST(Art, GlyphsStayWithinTheirFontsLines) {
    // Five fonts of 177 glyphs: ascent (rows above the baseline) and height of each.
    const int ascents[5] = {32, 22, 18, 13, 10}, heights[5] = {46, 32, 27, 20, 16};
    const ArtFile fonts = draw_sprite_file(sprite_file_info(87));
    ASSERT_EQ(fonts.images.size(), 5u * 177u);
    for (int font = 0; font < 5; ++font) {
        int widest_capital = 0;
        for (int glyph = 1; glyph <= 177; ++glyph) {
            const ArtImage& image = fonts.images[size_t(font * 177 + glyph - 1)];
            EXPECT_LE(image.offset_y, ascents[font]) << "font " << font << " glyph " << glyph;
            EXPECT_LE(image.image.height - image.offset_y, heights[font] - ascents[font])
                << "font " << font << " glyph " << glyph;
            if (glyph >= 33 && glyph <= 58)
                widest_capital = std::max(widest_capital, image.image.width);
        }
        EXPECT_GT(widest_capital, ascents[font] / 3) << "font " << font;
    }
    // Big digits: four styles, 17 and 12 rows high.
    const ArtFile digits = draw_sprite_file(sprite_file_info(146));
    const int digit_heights[4] = {17, 12, 17, 12};
    for (int style = 0; style < 4; ++style)
        for (int d = 0; d < 10; ++d)
            EXPECT_LE(
                std::abs(digits.images[size_t(style * 11 + d)].image.height - digit_heights[style]),
                1)
                << "style " << style << " digit " << d;
}

TEST(Art, StructurePiecesFollowTheFootprintOrder) {
    // A workshop is 4 x 4: piece 1 of a look is its front corner, piece 16 the back one, so the
    // front piece carries the tallest part above its diamond.
    const ArtFile file = draw_sprite_file(sprite_file_info(8));
    const ArtImage& front = file.images.at(1);  // frame 2: piece 1 of the first look
    const ArtImage& back = file.images.at(16);  // frame 17: piece 16
    EXPECT_GT(front.upper.height, back.upper.height);
}

}  // namespace

namespace {

bool same_piece(const ArtImage& a, const ArtImage& b) {
    return a.image.pixels == b.image.pixels && a.upper.pixels == b.upper.pixels;
}

TEST(Art, WhatTheMapAndTheMenusShowCarriesNoWords) {
    // Buildings, walls and their overlays, the order icons and marks under the cursor, and the
    // pictures behind the menus: no file name, frame number or label drawn into them.
    for (const SpriteFileInfo& info : sprite_manifest()) {
        const bool shown_on_map = info.art == ART_STRUCTURE || info.art == ART_WALL_STRIPS ||
                                  info.art == ART_WALL_OVERLAY || info.art == ART_OVERLAY ||
                                  info.art == ART_LAND_FEATURES || info.art == ART_ENGINE ||
                                  info.number == 16 || info.number == 107;
        if (!shown_on_map) continue;
        const int before = pixel_text_drawn();
        draw_sprite_file(info);
        EXPECT_EQ(pixel_text_drawn(), before) << info.name;
    }
    for (const datagen::PictureSpec& spec : datagen::picture_list()) {
        const int before = pixel_text_drawn();
        datagen::draw_picture(spec);
        EXPECT_EQ(pixel_text_drawn(), before) << spec.name;
    }
    // The menus' video box plays under the menu's own captions.
    for (const datagen::VideoName& video : datagen::video_names()) {
        if (video.shape != datagen::VideoShape::menu) continue;
        const int before = pixel_text_drawn();
        std::vector<uint8_t> rgb;
        datagen::stand_in_clip(video).draw(0, rgb);
        EXPECT_EQ(pixel_text_drawn(), before) << video.name;
    }
}

TEST(Art, NoTwoKindsOfBuildingShareTheirPieces) {
    // Every type with a graphic of its own owns its pieces (both looks; a workshop's nine facing
    // blocks): a kind that reached into another's would show that building's pieces.
    struct Span {
        int type, set, first, last;
    };
    std::vector<Span> spans;
    for (int type = 1; type < kStructureTypeCount; ++type) {
        const StructureTypeProps& t = structure_type_props(type);
        const int side = structure_look_side(type);
        if (side < 1 || t.top_graphic > 0) continue;
        const int blocks = t.gfx_set == 8 ? 9 : 1;
        for (int graphic : {t.graphic, t.alt_graphic}) {
            if (graphic <= 1 || (graphic == t.alt_graphic && graphic == t.graphic)) continue;
            spans.push_back({type, t.gfx_set, graphic + 1, graphic + blocks * side * side});
        }
        // A decoration's variants, each on its own footprint.
        if (t.graphic <= 1 || !is_variant_type(type)) continue;
        for (int kind = 1; kind <= 370; ++kind) {
            const int n = structure_look_side(type, kind);
            if (build_kind_to_structure_type(kind) != type || n < 1) continue;
            const int graphic = build_kind_graphic(kind);
            spans.push_back({type, t.gfx_set, graphic + 1, graphic + n * n});
        }
    }
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j) {
            const Span &a = spans[i], &b = spans[j];
            if (a.type == b.type || a.set != b.set) continue;
            // Siege engines share the tent they are built in.
            if (a.first == b.first && a.last == b.last) continue;
            EXPECT_TRUE(a.last < b.first || b.last < a.first)
                << "types " << a.type << " and " << b.type << " in file " << a.set;
        }
}

TEST(Art, BuildingsOfDifferentKindsLookDifferent) {
    // The front corner piece of each kind, as the map shows it (a keep or tower by its upper
    // part): each differs from every other kind's and from the plain ground of unused frames.
    const int types[] = {STRUCT_HOUSE1,
                         STRUCT_GRANARY,
                         STRUCT_WOODCUTTERS_HUT,
                         STRUCT_HUNTERS_HUT,
                         STRUCT_ARMOURY,
                         STRUCT_INN,
                         STRUCT_MILL,
                         STRUCT_BARRACKS,
                         STRUCT_FLETCHERS_WORKSHOP,
                         STRUCT_BAKERS_WORKSHOP,
                         STRUCT_KEEP1,
                         STRUCT_TOWER2,
                         STRUCT_WHEATFARM,
                         STRUCT_HOPSFARM,
                         STRUCT_APPLEFARM,
                         STRUCT_CATTLEFARM,
                         STRUCT_CESS_PIT,
                         STRUCT_SHRINE,
                         STRUCT_RAIDER_CAMP,
                         STRUCT_RAIDER_CAMP2};
    std::map<int, ArtFile> files;
    std::vector<std::pair<int, const ArtImage*>> fronts;
    for (int type : types) {
        const StructureTypeProps& t = structure_type_props(type);
        if (!files.count(t.gfx_set))
            files[t.gfx_set] = draw_sprite_file(sprite_file_info(t.gfx_set));
        const ArtFile& file = files[t.gfx_set];
        const int graphic = t.top_graphic > 0 ? t.top_graphic : t.graphic;
        const ArtImage& front = file.images.at(size_t(graphic));  // frame graphic + 1
        EXPECT_FALSE(same_piece(front, file.images.at(0))) << "type " << type << " is plain";
        fronts.emplace_back(type, &front);
    }
    for (size_t i = 0; i < fronts.size(); ++i)
        for (size_t j = i + 1; j < fronts.size(); ++j)
            EXPECT_FALSE(same_piece(*fronts[i].second, *fronts[j].second))
                << "types " << fronts[i].first << " and " << fronts[j].first;
}

TEST(Art, ThePlacementMarkerStandsOutOnGrass) {
    // Drawn plainly on every cell of a footprint under the mouse: it must cover much of the
    // cell and be clearly lighter than the grass it lies on.
    auto brightness = [](uint16_t p) {
        int r, g, b;
        rgb_of(p, r, g, b);
        return (r * 3 + g * 6 + b) / 10;
    };
    const ArtFile land = draw_sprite_file(sprite_file_info(2));
    long sum = 0, cells = 0;
    for (size_t f = 0; f < 64 && f < land.images.size(); ++f)
        for (uint16_t p : land.images[f].image.pixels)
            if (p != CANVAS_KEY) sum += brightness(p), ++cells;
    ASSERT_GT(cells, 0);
    const int grass = int(sum / cells);
    const ArtFile floats = draw_sprite_file(sprite_file_info(16));
    const Canvas16& marker = floats.images.at(55).image;
    int drawn = 0, dim = 0;
    for (uint16_t p : marker.pixels) {
        if (p == CANVAS_KEY) continue;
        ++drawn;
        if (brightness(p) < grass + 40) ++dim;
    }
    EXPECT_GE(drawn, 240 / 2);  // a diamond has 240 pixels
    EXPECT_EQ(dim, 0);
}

// A figure stands through its whole walk cycle: the fall drawn at the end of a file never
// reaches into the walk, even in a file of little more than its walk (the ghost's, the trader's).
TEST(Art, PeopleWalkUprightThroughTheirWholeCycle) {
    constexpr int kWalkFrames = 128, kUpright = 20;
    for (const SpriteFileInfo& info : sprite_manifest()) {
        // The peasant's campground sets (seated among them) begin inside the cycle's numbers.
        if (info.art != ART_PERSON || std::string_view(info.label) == "PEASANT") continue;
        const ArtFile file = draw_sprite_file(info);
        for (int f = 1; f <= std::min<int>(kWalkFrames, int(file.images.size())); ++f) {
            const Canvas8& im = file.images[size_t(f - 1)].image8;
            int top = im.height, bottom = -1;
            for (int y = 0; y < im.height; ++y)
                for (int x = 0; x < im.width; ++x)
                    if (im.at(x, y) != CANVAS_KEY8) top = std::min(top, y), bottom = y;
            ASSERT_GE(bottom - top + 1, kUpright) << info.name << " frame " << f;
        }
    }
}

// The loaded ox is told apart from the empty one: its loaded walk carries the blocks.
TEST(Art, TheLoadedOxCarriesItsBlocks) {
    constexpr int kOxFile = 21, kPlainWalk = 1, kLoadedWalk = 129;
    const ArtFile ox = draw_sprite_file(sprite_file_info(kOxFile));
    for (int step = 0; step < 128; step += 9) {
        const Canvas8& plain = ox.images.at(size_t(kPlainWalk + step - 1)).image8;
        const Canvas8& loaded = ox.images.at(size_t(kLoadedWalk + step - 1)).image8;
        EXPECT_NE(plain.pixels, loaded.pixels) << "walk frame " << step;
    }
}

}  // namespace
