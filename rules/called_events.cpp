/*
 * Turns the id of a control into a scenario event by way of a fixed table, carries it out and then
 * announces it. The amount is first brought into the row's range, and the hooks run only after the
 * event has succeeded, so an unknown control or a refused event returns false without a sound.
 */
#include "rules/called_events.h"

#include <algorithm>
#include <array>

#include "net/net_session.h"
#include "rules/scenario.h"
#include "rules/scenario_effects.h"
#include "rules/scenario_events.h"

namespace {

constexpr int32_t kEventTextGroup = 201;
constexpr int32_t kMarriageFx = 207;
constexpr int32_t kFireTextWithWater = 15;

// clang-format off
constexpr std::array<CalledEvent, 10> CALLED_EVENTS = {{
    {133, SCN_EVENT_FAIR, 0, 1, "action_fair.bik", "Random_Events1.wav"},
    {139, SCN_EVENT_PLAGUE, 10, 2, "action_plague.bik", "Random_Events2.wav"},
    {143, SCN_EVENT_TREES_DIE, 0, 6, "action_trees_die.bik", "Random_Events6.wav"},
    {144, SCN_EVENT_RABBITS, 0, 7, "action_rabbits.bik", "Random_Events7.wav"},
    {145, SCN_EVENT_WOLVES, 10, 8, "action_wolves.bik", "Random_Events8.wav"},
    {146, SCN_EVENT_BANDITS, 50, 9, "action_bandits.bik", "Random_Events9.wav"},
    {148, SCN_EVENT_ARCHERS, 50, 11, "action_archers.bik", "Random_Events11.wav"},
    {149, SCN_EVENT_MARRIAGE, 0, 12, "action_marriage.bik", "Random_Events12.wav"},
    {150, SCN_EVENT_JESTER, 0, 13, "action_jester.bik", "Random_Events13.wav"},
    {179, SCN_EVENT_FIRE, 10, 17, "action_fire.bik", "general_message3.wav"},
}};
// clang-format on

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const CalledEvent* find_called_event(int32_t control) {
    for (const CalledEvent& e : CALLED_EVENTS)
        if (e.control == control) return &e;
    return nullptr;
}

bool carry_out_called_event(int32_t control, int32_t amount) {
    const CalledEvent* e = find_called_event(control);
    if (!e) return false;
    // With a maximum of 10, a request for 25 becomes 10 and 0 becomes 1; a row whose maximum is 0
    // ignores the amount.
    amount = e->max_amount ? std::clamp(amount, 1, e->max_amount) : 0;
    if (!perform_called_event(e->kind, amount)) return false;
    int32_t text = e->text;
    // The fire's line names the water the player has against it.
    if (e->kind == SCN_EVENT_FIRE && has_water_against_fire(net_session.local_slot))
        text = kFireTextWithWater;
    // Each hook may be unset; the event then still counts as carried out.
    if (scenario_hooks.announce)
        scenario_hooks.announce(kEventTextGroup, text, e->video, e->speech);
    if (e->kind == SCN_EVENT_MARRIAGE && scenario_hooks.play_fx)
        scenario_hooks.play_fx(kMarriageFx);
    return true;
}
