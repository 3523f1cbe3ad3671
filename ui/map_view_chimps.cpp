// How a chimp is drawn: which of its sprite layers show and how faded, the sprite it carries,
// and the marks over it (its health bar, the owner flag of an engine, its one-shot icons).
// Everything here reads the chimp record; what the view must remember between frames (the icons
// it has shown) lives in the view's own arrays.
#include <algorithm>
#include <array>
#include <cstdint>

#include "chimps/chimp.h"
#include "chimps/chimp_table.h"
#include "chimps/chimp_types.h"
#include "engine/gfx/sprite_bank.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "ui/map_view.h"
#include "ui/map_view_draw.h"

namespace {

constexpr int32_t kGm1Floats = 16;
constexpr int32_t kGm1Icons2 = 46;
constexpr int32_t kGm1EventIcons = 172;
constexpr int32_t kGm1SmallFlag = 189;
constexpr int32_t kHealthFrame = 17;
constexpr int32_t kNeutralColour = 9;
constexpr int32_t kSeenMarkFrame = 447;
constexpr int32_t kIconHighlight = 8;
// The hover marks, drawn as the engine alerts of the same numbers.
constexpr int32_t kHoverMan = 2;
constexpr int32_t kHoverRelease = 3;
// The shared states in which an assassin shows itself whatever its timers say.
constexpr int16_t kAssassinShownStates[2] = {106, 107};
constexpr int32_t kAssassinSeen = 160;      // seen while an enemy fighter is this near him
constexpr int32_t kAssassinFading = 120;    // and faded while none is nearer than this
constexpr int32_t kAssassinExposed = 2400;  // past this an unseen assassin is drawn plainly

// Flag offsets of the siege engines that carry their owner's flag in network games, by screen
// facing: siege tower, then battering ram.
constexpr std::array<std::array<std::array<int16_t, 2>, 8>, 2> kEngineFlagOffsets = {{
    {{{34, 0}, {47, -12}, {75, -19}, {101, -10}, {112, 2}, {100, 20}, {70, 19}, {44, 23}}},
    {{{44, -20}, {44, -20}, {49, -17}, {41, -15}, {34, -17}, {32, -20}, {32, -20}, {40, -23}}},
}};

bool assassin_in_shown_state(const Chimp& c) {
    return c.ai_status == kAssassinShownStates[0] || c.ai_status == kAssassinShownStates[1];
}

// An enemy fighter is near enough to see him, or he is doing what gives him away.
bool assassin_seen(const Chimp& c) {
    return c.nearest_fighter <= kAssassinSeen || assassin_in_shown_state(c);
}

// Outside network games an assassin who has stood still too long is seen plainly.
bool assassin_exposed(const Chimp& c, bool network) {
    return !network && c.still_ticks > kAssassinExposed;
}

bool is_enemy(const Chimp& c) {
    return c.player != 0 && !players.same_team(c.player, net_session.local_slot);
}

int32_t palette_colour(const Chimp& c) {
    return c.colour_override ? kNeutralColour : c.colour;
}

// The icon animation counter the marks step through.
int32_t icon_step() {
    return 1 + anim_16();
}

// Where the alert icons of kinds 2 and 3 stand over an engine, by chimp type.
std::array<int32_t, 2> engine_alert_offset(int32_t type) {
    switch (type) {
        case CHIMP_CATAPULT:
            return {41, 58};
        case CHIMP_TREBUCHET:
        case CHIMP_SIEGE_TOWER:
            return {79, 56};
        case CHIMP_MANGONEL:
            return {43, 35};
        case CHIMP_BATTERING_RAM:
            return {36, 61};
        case CHIMP_PORTABLE_SHIELD:
            return {-3, 60};
        case CHIMP_BALLISTA:
        case CHIMP_ARAB_BALLISTA:
            return {19, 36};
        default:
            return {0, 0};
    }
}

// The health bar of a selected chimp, or of one the troops are sent after: its owner's fear factor
// picks the bar's colour; the lord keeps the plain bar unless its own bar step names another.
void draw_health_bar(const Chimp& c, int32_t x, int32_t y, int32_t width) {
    const int32_t health = std::clamp<int32_t>(c.hp_tenths, 0, 10);
    const int32_t bar_x = x + (width - 22) / 2;
    const int32_t b = c.bar_offset;
    if (c.type == CHIMP_LORD) {
        if (c.lord_bar_step != 0) {
            sprite_bank.draw_image(kGm1Floats, health + c.lord_bar_step * 11 + 228, bar_x,
                                   y + b - 8);
        } else {
            sprite_bank.draw_image(kGm1Floats, kHealthFrame + health, bar_x, y + b - 6);
        }
        return;
    }
    int32_t f = 0;
    if (c.player > 0 && c.player < kPlayerRows) f = players[c.player].fear_factor;
    if (f > 0) {
        sprite_bank.draw_image(kGm1Floats, health + f * 11 + 118, bar_x, y + b - 8);
    } else if (f < 0) {
        sprite_bank.draw_image(kGm1Floats, health + 173 - f * 11, bar_x, y + b - 8);
    } else {
        sprite_bank.draw_image(kGm1Floats, kHealthFrame + health, bar_x, y + b - 6);
    }
}

// The owner's flag on a siege tower or battering ram in a network game.
void draw_engine_flag(const Chimp& c, int32_t x, int32_t y) {
    if (!net_session.in_network_game() || c.dying) return;
    if (c.type != CHIMP_SIEGE_TOWER && c.type != CHIMP_BATTERING_RAM) return;
    if (c.draw_facing < 0 || c.draw_facing > 7) return;
    const auto& offset =
        kEngineFlagOffsets[c.type == CHIMP_SIEGE_TOWER ? 0 : 1][size_t(c.draw_facing)];
    sprite_bank.palette_file = kGm1SmallFlag;
    sprite_bank.palette_colour = c.player;
    const int32_t phase = ((c.flag_counter + anim_512()) % 64 + 64) % 64;
    sprite_bank.draw_image(kGm1SmallFlag, phase / 2 + 1, x + offset[0], y + offset[1]);
}

void draw_layer(int32_t gm1, int32_t colour, int32_t frame, int32_t x, int32_t y, int32_t shade) {
    SpriteBank& sb = sprite_bank;
    sb.palette_file = gm1;
    sb.palette_colour = colour;
    if (shade > 0) {
        sb.draw_image_shaded(gm1, frame, x, y, std::min(shade, 32));
    } else {
        sb.draw_image(gm1, frame, x, y);
    }
}

// A one-shot icon shows on the frame its word takes a new value; the stored word is the chimp
// code's, so the view remembers what it has shown rather than clearing it.
bool icon_is_new(std::array<int16_t, kViewChimpRows>& seen, int32_t row, int16_t value) {
    int16_t& last = drawn_word(seen, row);
    if (value == last) return false;
    last = value;
    return value != 0;
}

bool hover_alert(int32_t row) {
    const MapHoverMark& h = map_view.hover_mark;
    return row > 0 && h.chimp == row && (h.mark == kHoverMan || h.mark == kHoverRelease);
}

void draw_event_icons(int32_t row, const Chimp& c, int32_t x, int32_t y) {
    SpriteBank& sb = sprite_bank;
    const int32_t b = c.bar_offset;
    if (icon_is_new(map_view.chimp_bubbles_seen, row, c.bubble_icon) && c.bubble_icon > 0) {
        sb.draw_image_highlighted(kGm1EventIcons, c.bubble_icon + 212, x, y + b - 54,
                                  kGm1EventIcons, c.bubble_icon + 220, kIconHighlight);
    }
    const bool fresh = icon_is_new(map_view.chimp_alerts_seen, row, c.alert_icon);
    // The map input's hover mark is an alert of its own kind, shown on every frame it is asked
    // for; it stands in for the chimp's own alert while the cursor is on the engine.
    const int32_t alert = hover_alert(row) ? map_view.hover_mark.mark : fresh ? c.alert_icon : 0;
    if (alert == 0) return;
    const int32_t a = icon_step();
    const std::array<int32_t, 2> d = engine_alert_offset(c.type);
    switch (alert) {
        case 1:
            sb.draw_image_highlighted(kGm1EventIcons, a + 32, x + c.alert_dx - 53, y + b - 70,
                                      kGm1EventIcons, a + 48, kIconHighlight);
            break;
        case 2:
            sb.draw_image_highlighted(kGm1EventIcons, a + 116, x + d[0], y + b - d[1],
                                      kGm1EventIcons, a + 132, kIconHighlight);
            break;
        case 3:
            sb.draw_image_highlighted(kGm1EventIcons, a + 148, x + d[0], y + b - d[1],
                                      kGm1EventIcons, a + 164, kIconHighlight);
            break;
        default:
            break;
    }
}

}  // namespace

bool extra_sprite_shown(const Chimp& c) {
    if (c.extra_lift < 1 || c.extra_frame < 1) return false;
    const int32_t f = c.draw_facing;
    if (c.extra_behind) return f == 0 || f == 1 || f == 5 || f == 6 || f == 7;
    return f >= 1 && f <= 5;
}

bool chimp_concealed(const Chimp& c, bool enemy, bool network) {
    return enemy && c.type == CHIMP_ASSASSIN && !assassin_seen(c) && !assassin_exposed(c, network);
}

bool chimp_concealed(const Chimp& c) {
    return chimp_concealed(c, is_enemy(c), net_session.in_network_game());
}

ChimpLook chimp_look(const Chimp& c, bool enemy, bool network) {
    ChimpLook k{};
    const int32_t shade = std::clamp<int32_t>(c.shade, 0, 32);
    const int32_t layers = c.drawing_kind;
    const bool has2 = c.gfx_layer2 > 0 && c.layer2_gm1 > 0;
    const bool has3 = c.gfx_layer3 > 0 && c.layer3_gm1 > 0;
    if (chimp_concealed(c, enemy, network)) return k;
    if (enemy && c.type == CHIMP_ASSASSIN && assassin_seen(c) &&
        c.nearest_fighter > kAssassinFading && !assassin_exposed(c, network)) {
        // Half way to gone: the layers fade further than the body.
        k.drawn = true;
        k.main_shade = 32 - (32 - shade) / 2;
        const int32_t s = (32 - k.main_shade) / 3;
        k.layer2 = has2;
        k.layer2_shade = (16 - s) * 2;
        k.layer3 = has3;
        k.layer3_shade = 32 - s;
        return k;
    }
    k.drawn = true;
    // An assassin's second layer is his rope.
    k.layer2 = has2 && ((layers >= 2 && layers <= 3) || layers > 4 || c.type == CHIMP_ASSASSIN);
    k.layer3 = has3 && layers > 2;
    if (shade > 0) {
        k.main_shade = k.layer2_shade = k.layer3_shade = shade;
        return k;
    }
    k.extra = layers == 4 && extra_sprite_shown(c);
    return k;
}

ChimpLook chimp_look(const Chimp& c) {
    return chimp_look(c, is_enemy(c), net_session.in_network_game());
}

void draw_chimp_sprites(int32_t row, const Chimp& c, const ChimpLook& k, int32_t x, int32_t y) {
    if (k.extra) map_view.draw_chimp_extra_sprite(row);
    const int32_t colour = palette_colour(c);
    // Each layer stands as high as its word says (a siege tower's top over its body).
    draw_layer(c.sprite_set, colour, c.gfx_no, x, y - c.layer_dy[0], k.main_shade);
    if (k.layer2)
        draw_layer(c.layer2_gm1, c.layer2_colour ? c.layer2_colour : colour, c.gfx_layer2, x,
                   y - c.layer_dy[1], k.layer2_shade);
    if (k.layer3 && c.type == CHIMP_ASSASSIN) {
        // His third layer and the word after it are the two last frames of his blade, fading.
        const int32_t trail = assassin_trail_gfx(c);
        if (trail > 0) draw_layer(c.layer3_gm1, colour, trail, x, y, std::max(k.layer3_shade, 24));
        draw_layer(c.layer3_gm1, colour, c.gfx_layer3, x, y, std::max(k.layer3_shade, 16));
    } else if (k.layer3) {
        draw_layer(c.layer3_gm1, c.layer3_colour ? c.layer3_colour : colour, c.gfx_layer3, x,
                   y - c.layer_dy[2], k.layer3_shade);
    }
    if (k.main_shade == 0) draw_engine_flag(c, x, y);
}

void draw_chimp_marks(int32_t row, const Chimp& c, const ChimpLook& k, int32_t x, int32_t y,
                      bool queued) {
    const int32_t width = drawn_chimp_words(row).width;
    // The chimp the local player's troops are sent after shows its bar as a selected one does.
    const bool ordered =
        row > 0 && row < kViewChimpRows && order_mark_read(map_view.order_chimp_marks[size_t(row)]);
    // A chimp drawn at once shows its bar only unshaded; one held back through the queues shows
    // it shaded too.
    if ((c.selected || ordered) && c.using_teleport == 0 && (k.main_shade == 0 || queued)) {
        draw_health_bar(c, x, y, width);
        // An assassin of our own shows when the enemy can see it.
        if (c.selected && c.type == CHIMP_ASSASSIN && !is_enemy(c) && assassin_seen(c)) {
            sprite_bank.draw_image_shaded(kGm1Icons2, kSeenMarkFrame, x + (width - 22) / 2 + 2,
                                          y + c.bar_offset - 27, 16);
        }
    }
    draw_event_icons(row, c, x, y);
}

void MapView::draw_chimp_extra_sprite(int32_t row) {
    if (row <= 0 || row >= kViewChimpRows || !ChimpTable::valid_row(row)) return;
    const Chimp& c = chimp_table[row];
    if (!extra_sprite_shown(c)) return;
    const ChimpViewWords& v = drawn_chimp_words(row);
    draw_layer(c.extra_gm1, palette_colour(c), c.extra_frame, v.click_x, v.click_y - c.extra_lift,
               std::clamp<int32_t>(c.extra_shade, 0, 32));
}
