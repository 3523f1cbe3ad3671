/*
 * Swaps the entries of chore_services for small functions that log each call and hand back a
 * preset number, so a test can run a chore and look at what it asked for. record_chore_services
 * has to come first, since it empties the log, zeroes the answers and installs the recorders. The
 * test then sets answers through service_result, runs its chore and reads service_calls or
 * calls_named. One position number ties together a service's name, its answer and its recorder.
 */
#include "tests/support/chore_recorder.h"

#include <type_traits>

#include "net/chore_services.h"

std::vector<ServiceCall> service_calls;
// Slot i answers for the service named at kServiceNames[i]. A recorder reads its slot at the
// moment of the call, so a test may change an answer between two calls.
std::array<int32_t, kRecordedServiceCount> service_results;

namespace {

// The order must match the numbers given to install below. A name moved without its number still
// compiles, but the calls are then logged under another service's name.
const std::array<const char*, kRecordedServiceCount> kServiceNames = {
    {"clear_shared_selection",
     "share_selection_as_tribe",
     "add_chimp_to_shared_selection",
     "share_tribe_selection",
     "apply_tribe_move_order",
     "order_tribe_args",
     "create_chimp",
     "set_tribe_stance",
     "set_tribe_waypoint",
     "spawn_animal_pack",
     "brush_erase",
     "brush_reset_terrain",
     "brush_height",
     "brush_terrain_kind",
     "brush_smooth",
     "brush_set_height",
     "brush_plateau",
     "place_wall_line",
     "place_map_item",
     "brush_plant_veg",
     "editor_flood_height",
     "mark_changed_area",
     "place_structure",
     "remove_pitch_ditch",
     "clear_tile",
     "find_moat_site",
     "fill_moat_site",
     "spawn_fly",
     "tile_flies_near_mode1",
     "find_adjacent_structure",
     "refund_structure_cost",
     "mark_structure_removed",
     "pay_structure_cost",
     "take_build_kind_gold",
     "record_fly",
     "record_chimp",
     "undo_wall_cells",
     "undo_pitch_ditch",
     "can_afford",
     "use_power",
     "recruit_troop",
     "set_structure_product",
     "set_player_tax_level",
     "set_player_ration_level",
     "set_structure_raise_state",
     "market_trade",
     "toggle_structure_type_flag",
     "set_structure_gate_state",
     "repair_structure",
     "release_dog_cage",
     "resupply_siege_engine",
     "resupply_tribe_siege_engines",
     "request_minimap_refresh",
     "play_fx_at",
     "play_speech_file",
     "launch_scratch_invasion",
     "carry_out_called_event"}};

int32_t as_word(int32_t v) {
    return v;
}
// Text is logged as 1 whatever it says, because ServiceCall holds numbers only: a test sees that
// text was passed, not which.
int32_t as_word(const char*) {
    return 1;
}

// Each service becomes a function that notes its name and arguments and answers with the
// result the test set for it (0, or false, by default).
template <size_t I, typename R, typename... A>
void install(R (*ChoreServices::*member)(A...)) {
    // The lambda captures nothing, which lets it convert to the plain function pointer held by the
    // member. The position is a template argument for that reason.
    chore_services.*member = [](A... a) -> R {
        service_calls.push_back({kServiceNames[I], {as_word(a)...}});
        // With 5 in the slot a bool service answers true and a number service answers 5, while a
        // void service ignores its slot.
        if constexpr (std::is_same_v<R, bool>)
            return service_results[I] != 0;
        else if constexpr (!std::is_void_v<R>)
            return R(service_results[I]);
    };
}

}  // namespace

int32_t& service_result(const std::string& name) {
    for (size_t i = 0; i < kServiceNames.size(); ++i)
        if (name == kServiceNames[i]) return service_results[i];
    // An unknown name gets this shared spare number, so writing to it changes no service's answer
    // and raises no error.
    static int32_t none;
    return none;
}

void record_chore_services() {
    service_calls.clear();
    // Answers set before this point are lost, so a test sets them after the call.
    service_results.fill(0);
    install<0>(&ChoreServices::clear_shared_selection);
    install<1>(&ChoreServices::share_selection_as_tribe);
    install<2>(&ChoreServices::add_chimp_to_shared_selection);
    install<3>(&ChoreServices::share_tribe_selection);
    install<4>(&ChoreServices::apply_tribe_move_order);
    install<5>(&ChoreServices::order_tribe_args);
    install<6>(&ChoreServices::create_chimp);
    install<7>(&ChoreServices::set_tribe_stance);
    install<8>(&ChoreServices::set_tribe_waypoint);
    install<9>(&ChoreServices::spawn_animal_pack);
    install<10>(&ChoreServices::brush_erase);
    install<11>(&ChoreServices::brush_reset_terrain);
    install<12>(&ChoreServices::brush_height);
    install<13>(&ChoreServices::brush_terrain_kind);
    install<14>(&ChoreServices::brush_smooth);
    install<15>(&ChoreServices::brush_set_height);
    install<16>(&ChoreServices::brush_plateau);
    install<17>(&ChoreServices::place_wall_line);
    install<18>(&ChoreServices::place_map_item);
    install<19>(&ChoreServices::brush_plant_veg);
    install<20>(&ChoreServices::editor_flood_height);
    install<21>(&ChoreServices::mark_changed_area);
    install<22>(&ChoreServices::place_structure);
    install<23>(&ChoreServices::remove_pitch_ditch);
    install<24>(&ChoreServices::clear_tile);
    install<25>(&ChoreServices::find_moat_site);
    install<26>(&ChoreServices::fill_moat_site);
    install<27>(&ChoreServices::spawn_fly);
    install<28>(&ChoreServices::tile_flies_near_mode1);
    install<29>(&ChoreServices::find_adjacent_structure);
    install<30>(&ChoreServices::refund_structure_cost);
    install<31>(&ChoreServices::mark_structure_removed);
    install<32>(&ChoreServices::pay_structure_cost);
    install<33>(&ChoreServices::take_build_kind_gold);
    install<34>(&ChoreServices::record_fly);
    install<35>(&ChoreServices::record_chimp);
    install<36>(&ChoreServices::undo_wall_cells);
    install<37>(&ChoreServices::undo_pitch_ditch);
    // service_result finds "can_afford" at position 38 of the name table, and the same 38 here
    // makes the recorder read that slot.
    install<38>(&ChoreServices::can_afford);
    install<39>(&ChoreServices::use_power);
    install<40>(&ChoreServices::recruit_troop);
    install<41>(&ChoreServices::set_structure_product);
    install<42>(&ChoreServices::set_player_tax_level);
    install<43>(&ChoreServices::set_player_ration_level);
    install<44>(&ChoreServices::set_structure_raise_state);
    install<45>(&ChoreServices::market_trade);
    install<46>(&ChoreServices::toggle_structure_type_flag);
    install<47>(&ChoreServices::set_structure_gate_state);
    install<48>(&ChoreServices::repair_structure);
    install<49>(&ChoreServices::release_dog_cage);
    install<50>(&ChoreServices::resupply_siege_engine);
    install<51>(&ChoreServices::resupply_tribe_siege_engines);
    install<52>(&ChoreServices::request_minimap_refresh);
    install<53>(&ChoreServices::play_fx_at);
    install<54>(&ChoreServices::play_speech_file);
    install<55>(&ChoreServices::launch_scratch_invasion);
    install<56>(&ChoreServices::carry_out_called_event);
}

std::vector<ServiceCall> calls_named(const std::string& name) {
    // The matches are copies in call order, so they outlive a later clearing of the record.
    std::vector<ServiceCall> found;
    for (const ServiceCall& c : service_calls)
        if (c.name == name) found.push_back(c);
    return found;
}
