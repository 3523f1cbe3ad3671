#pragma once
// The chimp record: one person, animal or siege engine. Maps and saved games store the table row
// for row, so every offset below is part of the file format. Words that belong to the behaviour
// routines, the map view, the selection code or the tribe code keep their offsets here under
// neutral names; their meaning is their owners'.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int32_t kChimpRouteBytes = 400;  // 800 four-bit steps

struct Chimp {
    std::array<uint8_t, 4> reserved_0;
    int32_t gfx_no;
    int32_t gfx_base;
    int16_t sprite_set;
    std::array<uint8_t, 2> reserved_14;
    int32_t colour;
    int16_t screen_x, screen_y;  // view
    int16_t view_24, view_26;    // view
    std::array<uint8_t, 2> reserved_28;
    int16_t box_width, box_height, box_x, box_y;
    int16_t offset_x, offset_y;  // view: follows the view rotation
    int16_t sprite_width, sprite_height;
    std::array<uint8_t, 2> reserved_46;
    int32_t anim_mode;
    int16_t behaviour_52;
    std::array<uint8_t, 2> reserved_54;
    int16_t hp_tenths;
    std::array<uint8_t, 2> reserved_58;
    int32_t last_frame_clock;
    int32_t anim_clock;
    int32_t frame_delay;
    int32_t anim_frame;
    int32_t job_count;  // cutting sequences done on the current log
    int32_t frame_advanced;
    int16_t draw_facing;   // view: facing less the view rotation
    int16_t place_facing;  // the way a peasant faces at his campground place
    int16_t fixed_facing;
    int16_t list_word_90;  // cleared whenever the chimp is linked into a tile list
    int32_t draw_shift;    // view
    int32_t link_tile;
    int32_t ladder_word_100;  // view: set on some drawn ladder frames
    int32_t vanish;
    int16_t view_108, view_110;
    uint8_t mud;
    uint8_t behaviour_113;
    std::array<uint8_t, 2> reserved_114;
    int32_t gfx_layer2;
    int32_t gfx_layer3;
    int16_t countdown;
    int16_t default_sprite_set;
    int16_t birth_colour;
    uint8_t bounce_start;
    uint8_t bounce;
    int16_t platform_height;
    // How far up the map view draws the body and the two layers over it (a siege tower's
    // parts stand at different heights).
    std::array<int16_t, 3> layer_dy;
    int16_t status;
    int16_t type;
    int16_t large;
    std::array<uint8_t, 2> reserved_146;
    int16_t underground;
    int16_t player;
    int32_t serial;
    int32_t created_tick;
    int32_t shot_target_serial;
    std::array<uint8_t, 4> reserved_164;
    int32_t object_serial;  // serial of the tree or animal worked on
    std::array<uint8_t, 4> reserved_172;
    int16_t order_pending;
    int16_t shared_selection;
    int16_t selected;
    int16_t pixel_x, pixel_y;
    int16_t z;
    int16_t jump;
    int16_t aim_x, aim_y, aim_z;
    int16_t tile_x, tile_y;
    int16_t route_end_x, route_end_y;
    int16_t route_start_x, route_start_y;
    int16_t countdown_208;
    int16_t missed_shots;  // an engine's stones that fell on open ground
    int32_t tile_index;
    int32_t route_end_index;
    int32_t route_start_index;
    int16_t next_tile_x, next_tile_y;
    int32_t next_tile_index;
    int32_t crossing;
    int16_t destination_x, destination_y;
    int16_t guard_x, guard_y;
    int16_t sloth;
    int16_t step_state;
    int16_t sub_step;
    int16_t route_index;
    int16_t route_length;
    std::array<uint8_t, kChimpRouteBytes> route;
    int16_t walk_countdown_654;  // lowered by each walking step
    int16_t pending_cut;
    int16_t held_link;  // the ladder link a ladderman holds
    int16_t route_link;
    std::array<uint8_t, 2> reserved_662;
    int32_t route_link_serial;
    int16_t link_side;
    int16_t using_teleport;
    int16_t dying;
    int16_t next_chimp;
    int16_t fighter;
    int16_t enemyD;
    int16_t destination_region;
    int16_t countdown_682;
    int16_t activity;
    int16_t drawing_kind;
    int32_t anim_frame_no;
    int16_t facing;
    int16_t strike_facing;
    std::array<uint8_t, 2> reserved_696;
    int16_t elbowed;
    int16_t climb_slow;
    int16_t extra_steps;
    int16_t ai_status;
    int16_t resume_status;
    int16_t status_before;
    int16_t saved_status;
    int16_t state_counter;
    int16_t new_type;
    int16_t new_status;
    int16_t old_type;
    int16_t looks_for_enemies;
    int16_t order_wait;
    int16_t hp_percent;
    int16_t tribe_leader;
    int16_t tribe;
    int16_t tribe_ordinal;
    int16_t stand_x, stand_y;
    int16_t tribe_rank;
    int16_t tribe_distance;
    int32_t tribe_serial;
    std::array<int32_t, 4> working;
    int32_t av;
    int16_t working_index;
    int16_t resting;
    int16_t rest_status;
    int16_t behaviour_770;
    int16_t rate_fraction;
    int16_t rate_extra;
    int16_t passage;
    int16_t idle;
    int16_t banked;
    int16_t target;
    int16_t home_x, home_y;  // a home tile of the behaviour and tribe code
    std::array<int16_t, 4> crew_rows;
    std::array<int32_t, 4> crew_serials;
    uint8_t ambient;
    uint8_t gait;
    int8_t shade;
    uint8_t change_flag;
    int32_t last_visited_tick;
    std::array<uint8_t, 2> reserved_820;
    int16_t target_object;
    int16_t work_structure;
    int16_t work_x, work_y;
    int16_t fight_target;
    int32_t fight_target_serial;
    int16_t shot_target;
    int16_t prey;
    int16_t veg_row;  // the tree a woodcutter works on
    int16_t move_delay;
    int16_t base_move_delay;
    std::array<uint8_t, 2> reserved_846;
    int32_t last_move_clock;
    int32_t move_clock;
    int16_t inside_building;
    int16_t shot_length;
    int16_t ladder_clock;
    int16_t ladder_down;
    int16_t ladder_mode;
    int16_t ammunition;
    int16_t ladder_stage;
    std::array<uint8_t, 2> reserved_870;
    int32_t work_serial;
    int16_t behaviour_876;
    int16_t moat_digger;
    int16_t route_from_moat;
    int16_t fading;  // a fade that belongs to a change of type is under way
    int16_t rest_mode;
    int16_t ladder_saved_status;
    int16_t walk16;
    int16_t walk12;
    int16_t walk14;
    int16_t walk16b;
    int16_t idle_anim;
    std::array<uint8_t, 2> reserved_898;
    int32_t random;
    // Units still to carry on the current trip. For an engineer it is his own task (a pot of oil
    // to pour), which keeps him from plain orders.
    union {
        int16_t load;
        int16_t engineer_task;
    };
    int16_t shot_height;
    int16_t behaviour_908;
    int16_t camp_performer;  // the one peasant at the campground who stands and performs
    int16_t behaviour_912;
    int16_t seated;
    int16_t pick_count;  // wheat tiles harvested modulo 3, or sides of an apple tree picked
    int16_t work_slot;   // place in the workplace's list of worker rows
    int16_t pen_structure;
    int16_t targeted;
    int16_t target_type;
    int16_t target_chimp;
    int32_t target_serial;
    int16_t behaviour_932;
    std::array<uint8_t, 2> reserved_934;
    int32_t target_tile;
    int16_t look_4_enemy;
    int16_t attacked_by;
    int16_t combat_944;
    int16_t hunted_by;
    int16_t crew;
    int16_t behaviour_950;
    int32_t moat_site;
    int32_t siege_aim_tile;
    int16_t behaviour_960;
    std::array<uint8_t, 4> behaviour_962;
    int16_t walk18;
    int32_t hps;
    int32_t max_hps;
    uint8_t player_bit;
    uint8_t player_mask;
    int16_t strike_pending;
    int16_t word_980;  // 500 at type set-up
    int16_t stable;
    int16_t behaviour_984;
    std::array<uint8_t, 2> reserved_986;
    int16_t marked_by;
    int16_t marked_target;
    int32_t stable_serial;
    int32_t bless;
    int16_t target_x, target_y;
    uint8_t first_name;
    uint8_t second_name;
    uint8_t behaviour_1006;
    uint8_t materials_needed;  // wood one piece of a fletcher or poleturner needs
    int16_t cast_out;
    int16_t job_word;    // a word of the type's own job: the ox's loaded departure
    int16_t route_wait;  // also the wait of a step refused for fire
    // Steps into fire refused since the last step the fire test let pass: civilians who shrink
    // back from a fire die of it. It has a word of its own because the route wait is also set by
    // a failed re-plan, which must not kill anyone.
    int16_t fire_refusals;
    uint8_t behaviour_1016;
    uint8_t tile_blocked;
    uint8_t fade_step;
    uint8_t fade_kind;
    int16_t pursuit_allowed;
    uint8_t tent_mark;
    uint8_t on_keep;
    int16_t killer_player;  // whose unit dealt the killing blow
    uint8_t passage_count;
    uint8_t was_on_stone_gate;
    int32_t previous_tile_index;
    int16_t behaviour_1032;
    int16_t braves_fire;  // not 0: the step test lets the chimp walk into fire
    uint8_t tribe_pace;
    std::array<uint8_t, 2> behaviour_1037;
    int8_t search_tries;
    uint8_t prefer_stock;   // quarry grunt: trips left that favour well-stocked piles
    uint8_t death_settled;  // 99 once a lord's fall in a network game has been settled
    // The assassin's rope: the owner (1..8) of the wall he climbs, set while on it (the tribe
    // moves and the searches pass over him then), the height between the rope's two tiles, which
    // way he goes, how high he is drawn up it (added to his height every tick) and its swing.
    int8_t rope_wall_owner;
    uint8_t on_rope;
    int16_t rope_height;
    union {
        int16_t rope_up;       // the assassin: 1 up onto a wall, 0 down off it
        int16_t rider_facing;  // the horse archer: the way his rider shoots
    };
    int16_t rope_progress;
    int16_t rope_slack;
    int32_t view_1052, view_1056;
    int16_t shoot_mode;  // the horse archer's shot: 0 none, 4 drawing, 5 aiming, 6 loosing
    int16_t ride_timer;  // his ticks ridden since he last looked for a target
    int16_t walk24;
    int16_t ai_role;
    int16_t tribe_hold;
    int16_t tribe_word_1070;
    int16_t word_1072;  // cleared at type set-up
    int16_t ai_target_player;
    int16_t enemy_lord_mark;
    int16_t last_attacker;  // the chimp that last attacked this one
    // An assassin's distance to the nearest enemy fighter, refreshed with `enemyD`: it is his
    // concealment, for within 160 his enemies see him (their map view and their shooters).
    int32_t nearest_fighter;
    int32_t enemy_check_mask;
    int16_t step_count;
    int16_t view_1090;
    int16_t still_ticks;  // an assassin's ticks standing still; the map view uncovers him by it
    int16_t obeys_tribe_moves;
    int16_t friendly_hits;
    int16_t lord_look;
    int16_t behaviour_1100;
    // What the map view draws beside the main image; set by the type set-up and the behaviours.
    // Layer files and colours: 0 colour means the chimp's own.
    int16_t layer2_gm1, layer2_colour;
    int16_t layer3_gm1, layer3_colour;
    // A sprite carried in front of or behind the chimp (a shield, a load), lifted off the click
    // point; `extra_behind` picks the facings that show it.
    int16_t extra_gm1, extra_frame, extra_lift, extra_shade, extra_behind;
    int16_t colour_override;  // drawn in the neutral colour while set
    int16_t bar_offset;       // health bar and icons, down from the sprite's top
    int16_t draw_order;       // 1 and 2 hold the drawing back a few rows; -1 never
    // One-shot icons over the chimp: an alert (1..3) and a speech bubble (its frame); the view
    // shows each once per new value.
    int16_t alert_icon, bubble_icon, alert_dx;
    int16_t flag_counter;  // phase of an engine's owner flag
    std::array<uint8_t, 4> reserved_1134;
    int16_t lord_bar_step;  // the lord's own health bar picture, 0 the plain bar
    // Pixels the chimp's image is let down into the ground (a wader, a digger in his ditch); the
    // screen rectangle then ends that much nearer the feet.
    uint8_t lift;
    // The way (1..8, 0 none) the player turned an engineer busy with his pot, as his order
    // carried it; the pot's owner reads it.
    uint8_t facing_request;
    std::array<uint8_t, 26> reserved_1142;

    // Step i of the route: low nibble of byte i / 2 for even i, high nibble for odd i.
    int32_t route_step(int32_t i) const {
        const uint8_t b = route[size_t(i / 2)];
        return (i & 1) ? b >> 4 : b & 15;
    }
};

// An assassin's older after-image during a strike: the word that holds a siege tower's third
// drawing height.
inline int16_t& assassin_trail_gfx(Chimp& c) {
    return c.layer_dy[2];
}
inline int16_t assassin_trail_gfx(const Chimp& c) {
    return c.layer_dy[2];
}

// clang-format off
static_assert(sizeof(Chimp) == 1168);
static_assert(offsetof(Chimp, gfx_no) == 4 && offsetof(Chimp, gfx_base) == 8 && offsetof(Chimp, sprite_set) == 12);
static_assert(offsetof(Chimp, colour) == 16 && offsetof(Chimp, screen_x) == 20 && offsetof(Chimp, screen_y) == 22);
static_assert(offsetof(Chimp, view_24) == 24 && offsetof(Chimp, view_26) == 26);
static_assert(offsetof(Chimp, box_width) == 30 && offsetof(Chimp, box_height) == 32 && offsetof(Chimp, box_x) == 34);
static_assert(offsetof(Chimp, box_y) == 36 && offsetof(Chimp, offset_x) == 38 && offsetof(Chimp, offset_y) == 40);
static_assert(offsetof(Chimp, sprite_width) == 42 && offsetof(Chimp, sprite_height) == 44);
static_assert(offsetof(Chimp, anim_mode) == 48 && offsetof(Chimp, behaviour_52) == 52 && offsetof(Chimp, hp_tenths) == 56);
static_assert(offsetof(Chimp, last_frame_clock) == 60 && offsetof(Chimp, anim_clock) == 64 && offsetof(Chimp, frame_delay) == 68);
static_assert(offsetof(Chimp, anim_frame) == 72 && offsetof(Chimp, job_count) == 76 && offsetof(Chimp, frame_advanced) == 80);
static_assert(offsetof(Chimp, draw_facing) == 84 && offsetof(Chimp, place_facing) == 86 && offsetof(Chimp, fixed_facing) == 88);
static_assert(offsetof(Chimp, list_word_90) == 90 && offsetof(Chimp, draw_shift) == 92 && offsetof(Chimp, link_tile) == 96);
static_assert(offsetof(Chimp, ladder_word_100) == 100 && offsetof(Chimp, vanish) == 104);
static_assert(offsetof(Chimp, view_108) == 108 && offsetof(Chimp, view_110) == 110);
static_assert(offsetof(Chimp, mud) == 112 && offsetof(Chimp, behaviour_113) == 113 && offsetof(Chimp, gfx_layer2) == 116);
static_assert(offsetof(Chimp, gfx_layer3) == 120 && offsetof(Chimp, countdown) == 124 && offsetof(Chimp, default_sprite_set) == 126);
static_assert(offsetof(Chimp, birth_colour) == 128 && offsetof(Chimp, bounce_start) == 130 && offsetof(Chimp, bounce) == 131);
static_assert(offsetof(Chimp, platform_height) == 132 && offsetof(Chimp, layer_dy) == 134);
static_assert(offsetof(Chimp, status) == 140 && offsetof(Chimp, type) == 142 && offsetof(Chimp, large) == 144);
static_assert(offsetof(Chimp, underground) == 148 && offsetof(Chimp, player) == 150 && offsetof(Chimp, serial) == 152);
static_assert(offsetof(Chimp, created_tick) == 156 && offsetof(Chimp, shot_target_serial) == 160 && offsetof(Chimp, object_serial) == 168);
static_assert(offsetof(Chimp, order_pending) == 176 && offsetof(Chimp, shared_selection) == 178 && offsetof(Chimp, selected) == 180);
static_assert(offsetof(Chimp, pixel_x) == 182 && offsetof(Chimp, pixel_y) == 184 && offsetof(Chimp, z) == 186);
static_assert(offsetof(Chimp, jump) == 188 && offsetof(Chimp, aim_x) == 190 && offsetof(Chimp, aim_y) == 192);
static_assert(offsetof(Chimp, aim_z) == 194 && offsetof(Chimp, tile_x) == 196 && offsetof(Chimp, tile_y) == 198);
static_assert(offsetof(Chimp, route_end_x) == 200 && offsetof(Chimp, route_end_y) == 202);
static_assert(offsetof(Chimp, route_start_x) == 204 && offsetof(Chimp, route_start_y) == 206);
static_assert(offsetof(Chimp, countdown_208) == 208 && offsetof(Chimp, missed_shots) == 210 && offsetof(Chimp, tile_index) == 212);
static_assert(offsetof(Chimp, route_end_index) == 216 && offsetof(Chimp, route_start_index) == 220);
static_assert(offsetof(Chimp, next_tile_x) == 224 && offsetof(Chimp, next_tile_y) == 226 && offsetof(Chimp, next_tile_index) == 228);
static_assert(offsetof(Chimp, crossing) == 232 && offsetof(Chimp, destination_x) == 236 && offsetof(Chimp, destination_y) == 238);
static_assert(offsetof(Chimp, guard_x) == 240 && offsetof(Chimp, guard_y) == 242 && offsetof(Chimp, sloth) == 244);
static_assert(offsetof(Chimp, step_state) == 246 && offsetof(Chimp, sub_step) == 248 && offsetof(Chimp, route_index) == 250);
static_assert(offsetof(Chimp, route_length) == 252 && offsetof(Chimp, route) == 254 && offsetof(Chimp, walk_countdown_654) == 654);
static_assert(offsetof(Chimp, pending_cut) == 656 && offsetof(Chimp, held_link) == 658 && offsetof(Chimp, route_link) == 660);
static_assert(offsetof(Chimp, route_link_serial) == 664 && offsetof(Chimp, link_side) == 668 && offsetof(Chimp, using_teleport) == 670);
static_assert(offsetof(Chimp, dying) == 672 && offsetof(Chimp, next_chimp) == 674 && offsetof(Chimp, fighter) == 676);
static_assert(offsetof(Chimp, enemyD) == 678 && offsetof(Chimp, destination_region) == 680 && offsetof(Chimp, countdown_682) == 682);
static_assert(offsetof(Chimp, activity) == 684 && offsetof(Chimp, drawing_kind) == 686 && offsetof(Chimp, anim_frame_no) == 688);
static_assert(offsetof(Chimp, facing) == 692 && offsetof(Chimp, strike_facing) == 694 && offsetof(Chimp, elbowed) == 698);
static_assert(offsetof(Chimp, climb_slow) == 700 && offsetof(Chimp, extra_steps) == 702 && offsetof(Chimp, ai_status) == 704);
static_assert(offsetof(Chimp, resume_status) == 706 && offsetof(Chimp, status_before) == 708 && offsetof(Chimp, saved_status) == 710);
static_assert(offsetof(Chimp, state_counter) == 712 && offsetof(Chimp, new_type) == 714 && offsetof(Chimp, new_status) == 716);
static_assert(offsetof(Chimp, old_type) == 718 && offsetof(Chimp, looks_for_enemies) == 720 && offsetof(Chimp, order_wait) == 722);
static_assert(offsetof(Chimp, hp_percent) == 724 && offsetof(Chimp, tribe_leader) == 726 && offsetof(Chimp, tribe) == 728);
static_assert(offsetof(Chimp, tribe_ordinal) == 730 && offsetof(Chimp, stand_x) == 732 && offsetof(Chimp, stand_y) == 734);
static_assert(offsetof(Chimp, tribe_rank) == 736 && offsetof(Chimp, tribe_distance) == 738 && offsetof(Chimp, tribe_serial) == 740);
static_assert(offsetof(Chimp, working) == 744 && offsetof(Chimp, av) == 760 && offsetof(Chimp, working_index) == 764);
static_assert(offsetof(Chimp, resting) == 766 && offsetof(Chimp, rest_status) == 768 && offsetof(Chimp, behaviour_770) == 770);
static_assert(offsetof(Chimp, rate_fraction) == 772 && offsetof(Chimp, rate_extra) == 774 && offsetof(Chimp, passage) == 776);
static_assert(offsetof(Chimp, idle) == 778 && offsetof(Chimp, banked) == 780 && offsetof(Chimp, target) == 782);
static_assert(offsetof(Chimp, home_x) == 784 && offsetof(Chimp, home_y) == 786 && offsetof(Chimp, crew_rows) == 788);
static_assert(offsetof(Chimp, crew_serials) == 796 && offsetof(Chimp, ambient) == 812 && offsetof(Chimp, gait) == 813);
static_assert(offsetof(Chimp, shade) == 814 && offsetof(Chimp, change_flag) == 815 && offsetof(Chimp, last_visited_tick) == 816);
static_assert(offsetof(Chimp, target_object) == 822 && offsetof(Chimp, work_structure) == 824 && offsetof(Chimp, work_x) == 826);
static_assert(offsetof(Chimp, work_y) == 828 && offsetof(Chimp, fight_target) == 830 && offsetof(Chimp, fight_target_serial) == 832);
static_assert(offsetof(Chimp, shot_target) == 836 && offsetof(Chimp, prey) == 838 && offsetof(Chimp, veg_row) == 840);
static_assert(offsetof(Chimp, move_delay) == 842 && offsetof(Chimp, base_move_delay) == 844 && offsetof(Chimp, last_move_clock) == 848);
static_assert(offsetof(Chimp, move_clock) == 852 && offsetof(Chimp, inside_building) == 856 && offsetof(Chimp, shot_length) == 858);
static_assert(offsetof(Chimp, ladder_clock) == 860 && offsetof(Chimp, ladder_down) == 862 && offsetof(Chimp, ladder_mode) == 864);
static_assert(offsetof(Chimp, ammunition) == 866 && offsetof(Chimp, ladder_stage) == 868 && offsetof(Chimp, work_serial) == 872);
static_assert(offsetof(Chimp, behaviour_876) == 876 && offsetof(Chimp, moat_digger) == 878 && offsetof(Chimp, route_from_moat) == 880);
static_assert(offsetof(Chimp, fading) == 882 && offsetof(Chimp, rest_mode) == 884 && offsetof(Chimp, ladder_saved_status) == 886);
static_assert(offsetof(Chimp, walk16) == 888 && offsetof(Chimp, walk12) == 890 && offsetof(Chimp, walk14) == 892);
static_assert(offsetof(Chimp, walk16b) == 894 && offsetof(Chimp, idle_anim) == 896 && offsetof(Chimp, random) == 900);
static_assert(offsetof(Chimp, load) == 904 && offsetof(Chimp, engineer_task) == 904 && offsetof(Chimp, shot_height) == 906 && offsetof(Chimp, behaviour_908) == 908 && offsetof(Chimp, camp_performer) == 910);
static_assert(offsetof(Chimp, seated) == 914 && offsetof(Chimp, pick_count) == 916 && offsetof(Chimp, work_slot) == 918);
static_assert(offsetof(Chimp, pen_structure) == 920 && offsetof(Chimp, targeted) == 922 && offsetof(Chimp, target_type) == 924);
static_assert(offsetof(Chimp, target_chimp) == 926 && offsetof(Chimp, target_serial) == 928 && offsetof(Chimp, behaviour_932) == 932);
static_assert(offsetof(Chimp, target_tile) == 936 && offsetof(Chimp, look_4_enemy) == 940 && offsetof(Chimp, attacked_by) == 942);
static_assert(offsetof(Chimp, combat_944) == 944 && offsetof(Chimp, hunted_by) == 946 && offsetof(Chimp, crew) == 948);
static_assert(offsetof(Chimp, behaviour_950) == 950 && offsetof(Chimp, moat_site) == 952 && offsetof(Chimp, siege_aim_tile) == 956);
static_assert(offsetof(Chimp, behaviour_960) == 960 && offsetof(Chimp, behaviour_962) == 962 && offsetof(Chimp, walk18) == 966);
static_assert(offsetof(Chimp, hps) == 968 && offsetof(Chimp, max_hps) == 972 && offsetof(Chimp, player_bit) == 976);
static_assert(offsetof(Chimp, player_mask) == 977 && offsetof(Chimp, strike_pending) == 978 && offsetof(Chimp, word_980) == 980);
static_assert(offsetof(Chimp, stable) == 982 && offsetof(Chimp, behaviour_984) == 984 && offsetof(Chimp, marked_by) == 988);
static_assert(offsetof(Chimp, marked_target) == 990 && offsetof(Chimp, stable_serial) == 992 && offsetof(Chimp, bless) == 996);
static_assert(offsetof(Chimp, target_x) == 1000 && offsetof(Chimp, target_y) == 1002 && offsetof(Chimp, first_name) == 1004);
static_assert(offsetof(Chimp, second_name) == 1005 && offsetof(Chimp, behaviour_1006) == 1006 && offsetof(Chimp, cast_out) == 1008);
static_assert(offsetof(Chimp, materials_needed) == 1007);
static_assert(offsetof(Chimp, job_word) == 1010 && offsetof(Chimp, route_wait) == 1012 && offsetof(Chimp, fire_refusals) == 1014 && offsetof(Chimp, behaviour_1016) == 1016);
static_assert(offsetof(Chimp, tile_blocked) == 1017 && offsetof(Chimp, fade_step) == 1018 && offsetof(Chimp, fade_kind) == 1019);
static_assert(offsetof(Chimp, pursuit_allowed) == 1020 && offsetof(Chimp, tent_mark) == 1022 && offsetof(Chimp, on_keep) == 1023);
static_assert(offsetof(Chimp, killer_player) == 1024 && offsetof(Chimp, passage_count) == 1026 && offsetof(Chimp, was_on_stone_gate) == 1027);
static_assert(offsetof(Chimp, previous_tile_index) == 1028 && offsetof(Chimp, behaviour_1032) == 1032 && offsetof(Chimp, braves_fire) == 1034);
static_assert(offsetof(Chimp, tribe_pace) == 1036 && offsetof(Chimp, behaviour_1037) == 1037 && offsetof(Chimp, search_tries) == 1039);
static_assert(offsetof(Chimp, prefer_stock) == 1040 && offsetof(Chimp, rope_wall_owner) == 1042 && offsetof(Chimp, on_rope) == 1043 && offsetof(Chimp, rope_height) == 1044);
static_assert(offsetof(Chimp, rope_up) == 1046 && offsetof(Chimp, rider_facing) == 1046 && offsetof(Chimp, rope_progress) == 1048 && offsetof(Chimp, rope_slack) == 1050);
static_assert(offsetof(Chimp, view_1052) == 1052 && offsetof(Chimp, view_1056) == 1056 && offsetof(Chimp, shoot_mode) == 1060);
static_assert(offsetof(Chimp, ride_timer) == 1062 && offsetof(Chimp, walk24) == 1064 && offsetof(Chimp, ai_role) == 1066);
static_assert(offsetof(Chimp, tribe_hold) == 1068 && offsetof(Chimp, tribe_word_1070) == 1070 && offsetof(Chimp, word_1072) == 1072);
static_assert(offsetof(Chimp, ai_target_player) == 1074 && offsetof(Chimp, enemy_lord_mark) == 1076 && offsetof(Chimp, last_attacker) == 1078);
static_assert(offsetof(Chimp, nearest_fighter) == 1080 && offsetof(Chimp, enemy_check_mask) == 1084 && offsetof(Chimp, step_count) == 1088);
static_assert(offsetof(Chimp, view_1090) == 1090 && offsetof(Chimp, still_ticks) == 1092 && offsetof(Chimp, obeys_tribe_moves) == 1094);
static_assert(offsetof(Chimp, friendly_hits) == 1096 && offsetof(Chimp, lord_look) == 1098 && offsetof(Chimp, behaviour_1100) == 1100);
static_assert(offsetof(Chimp, layer2_gm1) == 1102 && offsetof(Chimp, layer2_colour) == 1104 && offsetof(Chimp, layer3_gm1) == 1106);
static_assert(offsetof(Chimp, layer3_colour) == 1108 && offsetof(Chimp, extra_gm1) == 1110 && offsetof(Chimp, extra_frame) == 1112);
static_assert(offsetof(Chimp, extra_lift) == 1114 && offsetof(Chimp, extra_shade) == 1116 && offsetof(Chimp, extra_behind) == 1118);
static_assert(offsetof(Chimp, colour_override) == 1120 && offsetof(Chimp, bar_offset) == 1122 && offsetof(Chimp, draw_order) == 1124);
static_assert(offsetof(Chimp, alert_icon) == 1126 && offsetof(Chimp, bubble_icon) == 1128 && offsetof(Chimp, alert_dx) == 1130);
static_assert(offsetof(Chimp, flag_counter) == 1132 && offsetof(Chimp, reserved_1134) == 1134);
static_assert(offsetof(Chimp, lord_bar_step) == 1138 && offsetof(Chimp, lift) == 1140 && offsetof(Chimp, facing_request) == 1141);
// clang-format on

// The stored words that only drawing reads or that follow the view rotation: left out of the
// state checksums, since each machine's view differs.
struct ChimpViewWord {
    int32_t offset;
    int32_t width;
};
constexpr std::array<ChimpViewWord, 16> kChimpViewWords = {{
    {offsetof(Chimp, gfx_no), 4},
    {offsetof(Chimp, screen_x), 2},
    {offsetof(Chimp, screen_y), 2},
    {offsetof(Chimp, view_24), 4},
    {offsetof(Chimp, offset_x), 4},
    {offsetof(Chimp, draw_facing), 2},
    {offsetof(Chimp, draw_shift), 4},
    {offsetof(Chimp, ladder_word_100), 4},
    {offsetof(Chimp, vanish), 4},
    {offsetof(Chimp, view_108), 4},
    {offsetof(Chimp, gfx_layer2), 4},
    {offsetof(Chimp, gfx_layer3), 4},
    {offsetof(Chimp, view_1052), 4},
    {offsetof(Chimp, view_1056), 4},
    {offsetof(Chimp, view_1090), 2},
    {offsetof(Chimp, still_ticks), 2},
}};
// The selection mark: each machine selects its own player's units, so it is local like the view
// words and stays out of the checksums and out of a resync, while saves keep it.
constexpr ChimpViewWord kChimpSelectionWord = {offsetof(Chimp, selected), 2};
