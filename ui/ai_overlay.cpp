/*
 * Builds the overlay's texts from the live player records and then draws them. ai_overlay_texts()
 * walks the player slots, leaves out those that shown() rejects and lets add_row() append one row
 * of positioned texts for each of the rest. draw_ai_overlay() asks for that list afresh at each
 * call and shifts it to the given corner, so nothing is kept between frames. The figures come from
 * the player records, the lord's personality values and the saved castle plans, all of which are
 * only read here.
 */
#include "ui/ai_overlay.h"

#include "ai/ai_lords.h"
#include "ai/ai_saved_state.h"
#include "engine/core/strings.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "ui/chat_drawing.h"

namespace {

constexpr int32_t kRowHeight = 24;
constexpr int32_t kLitColour = 0xCCFAFF;

// Players still in the game: not decided, their lord alive, and a computer lord or a human.
bool shown(int32_t p) {
    const PlayerRecord& r = players[p];
    if (r.game_result != 0 || r.lord_killed != 0) return false;
    return r.ai_lord != 0 || net_session.slot_has_human(p);
}

const char* stage_name(int32_t stage) {
    if (stage == 1) return "Weak";
    return stage == 0 ? "Normal" : "Strong";
}

// The layout the player's castle plan was made from, counted from 1; 0 without a plan.
int32_t layout_number(int32_t p) {
    // A plan slot counts only from 1 up to kPlanSlots - 1, so a record without one never indexes
    // the plans. A stored layout index of 0 is printed as 1.
    const int32_t slot = players[p].ai_plan_slot;
    if (slot < 1 || slot >= kPlanSlots) return 0;
    return ai_saved_state.castle_plans[size_t(slot)].layout_index + 1;
}

void add_row(std::vector<AiOverlayText>& out, int32_t p, int32_t y) {
    const PlayerRecord& r = players[p];
    // A human's personality reads as all zeros.
    const LordPersonality& lord = ai_lords.personality(p);
    const int32_t colour = player_text_colour(p);
    const auto add = [&](int32_t x, std::string text, int32_t c) {
        out.push_back({x, y, c, std::move(text)});
    };
    add(6, std::to_string(p), colour);
    add(16, "-", colour);
    out.push_back({26, y + 1, colour, net_session.slot_names[size_t(p)].data()});
    add(202, stage_name(r.ai_stage), colour);
    add(262, format_text("P:%d", r.ai_pause_countdown), colour);
    add(302, format_text("Atk:%d W:%d", r.ai_target_player, r.ai_ally_wait), colour);
    add(382, r.ai_lord != 0 ? format_text("AIV: %d", layout_number(p)) : "AIV:n/a", colour);
    add(452, format_text("E:%d/%d", r.ai_group6_units, r.attacks_suffered + lord[83]), colour);
    // The army without its engineers, against the attack's length or against what it needs.
    const int32_t army = r.ai_attack_army - r.ai_army_counts[0];
    if (r.ai_attack_state != 0)
        add(512, format_text("%d/%d", army, r.ai_attack_ticks), kLitColour);
    else
        add(512, format_text("Sg:%d/%d", army, r.ai_attack_size + lord[125]), colour);
    add(592, format_text("Hr:%d/%d", r.ai_raider_units, ai_lords.raider_size(p, p)), colour);
    add(657, format_text("Df:%d/%d", r.ai_defender_units, lord[96]), colour);
}

}  // namespace

std::vector<AiOverlayText> ai_overlay_texts() {
    std::vector<AiOverlayText> out;
    int32_t y = kRowHeight;
    for (int32_t p = 1; p < kPlayerRows; ++p) {
        // A skipped player leaves no gap: with only players 1 and 3 shown, their rows stand at 24
        // and 48.
        if (!shown(p)) continue;
        add_row(out, p, y);
        y += kRowHeight;
    }
    return out;
}

void draw_ai_overlay(int32_t x, int32_t y) {
    for (const AiOverlayText& t : ai_overlay_texts())
        text_resources.draw_text(t.text.c_str(), x + t.x, y + t.y, 0, t.colour, FONT_SMALL, 0, 0);
}
