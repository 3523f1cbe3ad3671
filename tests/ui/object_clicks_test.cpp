// The clicks that open an own building's or worker's bottom panel, and the barracks' recruit
// buttons behind it.
#include <string>
#include <tuple>
#include <vector>

#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/workplace_commands.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/controls.h"
#include "ui/object_clicks.h"
#include "ui/object_panels.h"
#include "ui/screen_manager.h"
#include "ui/structure_panels.h"

namespace {

class ObjectClicksTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        net_session.local_slot = 1;
        object_panel_state.reset();
        screen_manager.current_view = VIEW_GAME;
        screen_manager.switch_delay = -1;
    }
    // The player's peasant by the fire, the one a recruit would take.
    static Chimp& waiting_peasant() {
        Chimp& peasant = chimp_table[8];
        peasant.status = CHIMP_STATUS_ALIVE;
        peasant.type = CHIMP_PEASANT;
        peasant.player = 1;
        chimp_table.row_limit = std::max(chimp_table.row_limit, 9);
        return peasant;
    }
};

TEST_F(ObjectClicksTest, AClickOpensThePanelOfTheTypeOrOnlyExaminesAnothersBuilding) {
    struct Case {
        const char* what;
        int32_t type, owner;
        int32_t kind;  // 0: no panel
        bool examined;
    };
    const Case cases[] = {
        {"own barracks", STRUCT_BARRACKS2, 1, 1, false},
        {"mercenary post", STRUCT_BARRACKS, 1, 44, false},
        {"fletcher", STRUCT_FLETCHERS_WORKSHOP, 1, 13, false},
        {"tanner", STRUCT_TANNERS_WORKSHOP, 1, 17, false},
        {"armoury", STRUCT_ARMOURY, 1, 12, false},
        {"quarry pile", STRUCT_QUARRYPILE, 1, 21, false},
        {"oil smelter", STRUCT_OIL_SMELTER, 1, 27, false},
        {"keep door", STRUCT_KEEPDOOR_RIGHT, 1, 2, false},
        {"dog cage", STRUCT_DOG_CAGE, 1, 88, false},
        {"statue", STRUCT_STATUE, 1, 89, false},
        {"bear cave", STRUCT_BEAR_CAVE, 1, 94, false},
        {"ruins have none", STRUCT_RUINS, 1, 0, false},
        {"an enemy's house", STRUCT_HOUSE, 2, 0, true},
        {"an enemy's tower", STRUCT_TOWER2, 2, 0, true},
        {"a team mate's tower", STRUCT_TOWER2, 3, 46, false},
        {"an enemy's signpost", STRUCT_SIGNPOST, 2, 0, false},
        {"nobody's statue", STRUCT_STATUE, 0, 89, false},
        {"a raider camp outside the editor", STRUCT_RAIDER_CAMP, 2, 0, true},
    };
    players.game_state.team_of_player = {0, 1, 2, 1, 4, 5, 6, 7, 8};
    for (const Case& c : cases) {
        object_panel_state.reset();
        screen_manager.requested_view = VIEW_GAME;
        const int32_t row = finished_structure(9, c.type, c.owner);
        EXPECT_EQ(click_own_structure(row), c.kind ? 1 : 0) << c.what;
        EXPECT_EQ(object_panel_state.requested_structure, c.kind ? row : 0) << c.what;
        EXPECT_EQ(object_panel_state.examined_structure, c.examined ? row : 0) << c.what;
        if (c.kind == 0) continue;
        EXPECT_EQ(screen_manager.requested_view, VIEW_GAME_OBJECT_PANEL) << c.what;
        EXPECT_EQ(screen_manager.requested_kind, c.kind) << c.what;
    }
}

// A gate being taken, or a drawbridge beside one, answers no orders; the pause opens nothing.
TEST_F(ObjectClicksTest, ABusyGateOrThePauseOpensNothing) {
    const int32_t gate = finished_structure(4, STRUCT_GATE_MAIN, 1);
    EXPECT_EQ(click_own_structure(gate), 1);
    structure_table.rows[size_t(gate)].captured_by = 2;
    EXPECT_EQ(click_own_structure(gate), 0);
    const int32_t granary = finished_structure(5, STRUCT_GRANARY, 1);
    screen_manager.paused = 1;
    EXPECT_EQ(click_own_structure(granary), 0);
    screen_manager.paused = 0;
    // The rations slider starts at the level in force.
    players[1].food_rations = 3;
    EXPECT_EQ(click_own_structure(granary), 1);
    EXPECT_EQ(players[1].rations_shown, 3);
    EXPECT_EQ(players[1].rations_shown2, 3);
    EXPECT_EQ(click_own_structure(0), 0);
}

TEST_F(ObjectClicksTest, OnlyAnOwnWorkerOpensTheChimpPanel) {
    struct Case {
        const char* what;
        int32_t player, fighter, type, mode;
        bool opens;
    };
    const Case cases[] = {
        {"own peasant", 1, 0, CHIMP_PEASANT, GAME_MODE_SETUP_GAME, true},
        {"own archer", 1, 1, CHIMP_ARCHER, GAME_MODE_SETUP_GAME, false},
        {"another's peasant", 2, 0, CHIMP_PEASANT, GAME_MODE_SETUP_GAME, false},
        {"own siege tower", 1, 0, CHIMP_SIEGE_TOWER, GAME_MODE_SETUP_GAME, false},
        {"in the map editor", 1, 0, CHIMP_PEASANT, GAME_MODE_MAP_EDITOR, false},
    };
    for (const Case& c : cases) {
        object_panel_state.reset();
        Chimp& chimp = chimp_table[7];
        chimp.status = CHIMP_STATUS_ALIVE;
        chimp.player = int16_t(c.player);
        chimp.fighter = int16_t(c.fighter);
        chimp.type = int16_t(c.type);
        game_session.game_mode = c.mode;
        EXPECT_EQ(click_own_chimp(7), c.opens ? 1 : 0) << c.what;
        EXPECT_EQ(object_panel_state.requested_chimp, c.opens ? 7 : 0) << c.what;
        if (c.opens) {
            EXPECT_EQ(screen_manager.requested_kind, 70) << c.what;
        }
    }
    EXPECT_EQ(click_own_chimp(0), 0);
}

// The button's state follows, in order, the troop limit, the gold, the weapons and the horse,
// then an idle peasant; a ready recruit sends the chore and leaves the peasant as he was.
TEST_F(ObjectClicksTest, TheRecruitButtonFollowsLimitGoldWeaponsHorseAndPeasants) {
    struct Case {
        const char* what;
        int32_t type, gold, bows, swords, metal, horses, waiting, troops;
        int32_t status;
    };
    const Case cases[] = {
        {"an archer", CHIMP_ARCHER, 12, 1, 0, 0, 0, 1, 0, RECRUIT_STATUS_READY},
        {"an archer short of gold", CHIMP_ARCHER, 11, 1, 0, 0, 0, 1, 0, RECRUIT_STATUS_SHORT},
        {"an archer without a bow", CHIMP_ARCHER, 12, 0, 0, 0, 0, 1, 0, RECRUIT_STATUS_SHORT},
        {"nobody idle", CHIMP_ARCHER, 12, 1, 0, 0, 0, 0, 0, RECRUIT_STATUS_NO_PEASANT},
        {"at the troop limit", CHIMP_ARCHER, 12, 1, 0, 0, 0, 1, 5, RECRUIT_STATUS_TROOP_LIMIT},
        {"a knight", CHIMP_KNIGHT, 40, 0, 1, 1, 1, 1, 0, RECRUIT_STATUS_READY},
        {"a knight without a horse", CHIMP_KNIGHT, 40, 0, 1, 1, 0, 1, 0, RECRUIT_STATUS_SHORT},
        {"a peasant is no soldier", CHIMP_PEASANT, 99, 1, 1, 1, 1, 1, 0, RECRUIT_STATUS_UNOFFERED},
    };
    players.game_state.troop_limit = 5;
    for (const Case& c : cases) {
        PlayerRecord& r = players[1];
        r.goods[GOODS_GOLD] = c.gold;
        r.goods[GOODS_BOWS] = c.bows;
        r.goods[GOODS_SWORDS] = c.swords;
        r.goods[GOODS_METAL_ARMOUR] = c.metal;
        r.stable_horses_free = c.horses;
        r.peasants_waiting = c.waiting;
        r.peasants_arriving = 0;
        r.troops = c.troops;
        EXPECT_EQ(european_recruit_status(c.type), c.status) << c.what;
    }

    // A ready archer: the barracks and an idle peasant by the fire.
    PlayerRecord& r = players[1];
    r.goods = {};
    r.goods[GOODS_GOLD] = 50;
    r.goods[GOODS_BOWS] = 2;
    r.peasants_waiting = 1;
    r.troops = 0;
    r.key_structures[5].structure = finished_structure(3, STRUCT_BARRACKS2, 1);
    Chimp& peasant = waiting_peasant();
    const int32_t pending = net_session.count_pending_chores();
    recruit_european(CHIMP_ARCHER);
    EXPECT_EQ(net_session.count_pending_chores(), pending + 1) << "the recruit chore";
    EXPECT_EQ(peasant.type, CHIMP_PEASANT) << "changed only when the chore comes due";
    EXPECT_EQ(r.goods[GOODS_GOLD], 50) << "paid only when the chore comes due";
    recruit_european(CHIMP_KNIGHT);
    EXPECT_EQ(net_session.count_pending_chores(), pending + 1) << "a knight without swords";
}

// Every panel that carries the type switch belongs to a type the switch chore accepts, so no
// button sends a chore that every machine refuses; stores carry none.
TEST_F(ObjectClicksTest, EveryTypeSwitchOnAPanelIsOneTheChoreAccepts) {
    for (int32_t type = 1; type < kStructureTypeCount; ++type) {
        const int32_t kind = panel_kind_of_structure_type(type);
        if (kind == 0 || !panel_has_type_switch(kind)) continue;
        EXPECT_TRUE(has_type_switch(type)) << "type " << type << ", panel " << kind;
    }
    for (const int32_t store : {STRUCT_GOODS_YARD, STRUCT_GRANARY, STRUCT_ARMOURY})
        EXPECT_FALSE(panel_has_type_switch(panel_kind_of_structure_type(store))) << store;
}

// A guild is ready to hire only above its gold; then its button sends the unit from the guild
// shown, and a click with too little gold left sends nothing.
TEST_F(ObjectClicksTest, AGuildHiresOnlyWhenItsGoldCoversTheUnit) {
    const int32_t guild = finished_structure(6, STRUCT_TUNNELLERS_GUILD, 1);
    Chimp& peasant = waiting_peasant();
    players.game_state.troop_limit = 10;
    PlayerRecord& r = players[1];
    r.peasants_waiting = 1;
    const auto open = [&](int32_t gold) {
        r.goods[GOODS_GOLD] = gold;
        screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
        screen_manager.current_kind = 24;
        object_panel_state.requested_structure = guild;
        enter_object_panel_view();
    };
    const int32_t pending = net_session.count_pending_chores();
    open(29);
    recruit_at_guild(CHIMP_TUNNELER);
    EXPECT_EQ(net_session.count_pending_chores(), pending) << "29 gold: not ready";
    open(30);
    recruit_at_guild(CHIMP_ENGINEER);
    EXPECT_EQ(net_session.count_pending_chores(), pending) << "not this guild's unit";
    recruit_at_guild(CHIMP_TUNNELER);
    EXPECT_EQ(net_session.count_pending_chores(), pending + 1);
    EXPECT_EQ(net_session.chore_args[0], CHIMP_TUNNELER);
    EXPECT_EQ(net_session.chore_args[1], guild) << "sent from the guild shown";
    EXPECT_EQ(peasant.type, CHIMP_PEASANT) << "changed only when the chore comes due";
    EXPECT_EQ(hire_status(CHIMP_TUNNELER), RECRUIT_STATUS_READY);
    r.troops = 10;
    EXPECT_EQ(hire_status(CHIMP_TUNNELER), RECRUIT_STATUS_TROOP_LIMIT);
    EXPECT_EQ(hire_status(CHIMP_KNIGHT), RECRUIT_STATUS_UNOFFERED) << "the barracks' soldier";
}

}  // namespace

// The advisor's part in recruiting: a click at the troop limit sends nothing and he says so; a
// recruit that brings the troops to nine tenths of the limit is followed by his warning instead of
// the soldier's line, at most once in 30 seconds.
TEST_F(ObjectClicksTest, TheAdvisorWarnsNearAndAtTheTroopLimit) {
    platform::fake_clock_enable(100000);
    players.game_state.troop_limit = 10;
    PlayerRecord& r = players[1];
    r.goods[GOODS_GOLD] = 500;
    r.goods[GOODS_BOWS] = 9;
    r.goods[GOODS_SPEARS] = 9;
    r.peasants_waiting = 1;
    r.key_structures[5].structure = finished_structure(3, STRUCT_BARRACKS2, 1);
    waiting_peasant();
    screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
    screen_manager.current_kind = 1;
    object_panel_state.requested_structure = 3;
    enter_object_panel_view();
    struct Step {
        const char* what;
        int32_t troops, type;
        bool speech;
        uint32_t later_ms;
        const char* heard;
        int32_t chores;
    };
    const Step steps[] = {
        {"far from the limit", 2, CHIMP_ARCHER, true, 60000, "arch_s2.wav", 1},
        {"nine tenths", 9, CHIMP_ARCHER, true, 9000, "Genie_27.wav", 1},
        {"warned a moment ago", 9, CHIMP_SPEARMAN, true, 1000, "spear_s1.wav", 1},
        {"warned 29 s ago", 9, CHIMP_ARCHER, true, 28000, "arch_s2.wav", 1},
        {"warned 31 s ago", 9, CHIMP_SPEARMAN, true, 2000, "Genie_27.wav", 1},
        {"at the limit", 10, CHIMP_ARCHER, true, 9000, "Genie_26.wav", 0},
        {"at the limit, advisor silenced", 10, CHIMP_ARCHER, false, 9000, "", 0},
    };
    for (const Step& s : steps) {
        platform::fake_clock_advance(s.later_ms);
        r.troops = s.troops;
        screen_manager.speech_flag = s.speech ? 1 : 0;
        fx_manager.remembered_speech.clear();
        const int32_t pending = net_session.count_pending_chores();
        recruit_european(s.type);
        EXPECT_EQ(fx_manager.remembered_speech, s.heard) << s.what;
        EXPECT_EQ(net_session.count_pending_chores(), pending + s.chores) << s.what;
    }

    platform::fake_clock_disable();
}

// The map editor's camp panel, opened by a click on the camp, flips the camp's waves and sets
// its strength and start delay in the map itself, within their ranges; in a game the camp is
// only examined and nothing on it changes.
TEST_F(ObjectClicksTest, TheEditorsCampPanelEditsTheCampItself) {
    const int32_t camp = finished_structure(6, STRUCT_RAIDER_CAMP, 0);
    Structure& s = structure_table.rows[size_t(camp)];
    for (const bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "map editor" : "a game");
        s.camp_block = {};
        s.camp_block.wave_kinds = 0x1;
        s.camp_block.level = 1;
        game_session.game_mode = editor ? GAME_MODE_MAP_EDITOR : GAME_MODE_SETUP_GAME;
        screen_manager.current_view = VIEW_GAME;
        screen_manager.switch_delay = -1;
        screen_manager.object_view_kind = 0;
        object_panel_state.reset();
        EXPECT_EQ(click_own_structure(camp), editor ? 1 : 0);
        EXPECT_EQ(screen_manager.object_view_kind, editor ? 45 : 0);
        screen_manager.current_view = VIEW_GAME_OBJECT_PANEL;
        screen_manager.current_kind = 45;
        enter_object_panel_view();
        toggle_camp_wave(3);
        int32_t low = 0, high = 0, value = 9;
        camp_slider(0, SCROLL_DRAGGED, &low, &high, &value);
        value = 30000;
        camp_slider(1, SCROLL_DRAGGED, &low, &high, &value);
        EXPECT_EQ(s.camp_block.wave_kinds, editor ? 0x9 : 0x1);
        EXPECT_EQ(s.camp_block.level, editor ? 5 : 1);
        EXPECT_EQ(s.camp_block.delay, editor ? 24000 : 0);
    }
}

// The workshops' own lines by their worker's step: each trade's idle step (no material in the
// stores) says what he waits for, unless he rests or is still a peasant on his way; a product
// workshop otherwise names the piece under way and, always, the next.
TEST_F(ObjectClicksTest, TheWorkshopLinesFollowTheWorkersStep) {
    constexpr int32_t kMaking = 3, kNothingYet = 1, kWood = 11, kIron = 12, kHides = 13;
    struct Case {
        const char* what;
        int32_t type, worker_type, step;
        bool resting;
        int32_t product, next;
        WorkshopStatus status;
    };
    // clang-format off
    const Case cases[] = {
        {"a fletcher at work", STRUCT_FLETCHERS_WORKSHOP, CHIMP_FLETCHER, 4, false,
         GOODS_BOWS, GOODS_CROSSBOWS, {kMaking, 7, 8}},
        {"a fletcher with no wood", STRUCT_FLETCHERS_WORKSHOP, CHIMP_FLETCHER, 8, false,
         GOODS_BOWS, GOODS_BOWS, {kWood, 0, 7}},
        {"a fletcher resting", STRUCT_FLETCHERS_WORKSHOP, CHIMP_FLETCHER, 8, true,
         GOODS_BOWS, GOODS_BOWS, {kMaking, 7, 7}},
        {"a peasant on his way", STRUCT_FLETCHERS_WORKSHOP, CHIMP_PEASANT, 8, false,
         0, 0, {kMaking, kNothingYet, kNothingYet}},
        {"a poleturner with no wood", STRUCT_POLETURNERS_WORKSHOP, CHIMP_POLETURNER, 1, false,
         GOODS_SPEARS, GOODS_PIKES, {kWood, 0, 10}},
        {"a poleturner at step 8", STRUCT_POLETURNERS_WORKSHOP, CHIMP_POLETURNER, 8, false,
         GOODS_PIKES, GOODS_SPEARS, {kMaking, 10, 9}},
        {"a blacksmith with no iron", STRUCT_BLACKSMITHS_WORKSHOP, CHIMP_BLACKSMITH, 9, false,
         GOODS_SWORDS, GOODS_MACES, {kIron, 0, 6}},
        {"a blacksmith at work", STRUCT_BLACKSMITHS_WORKSHOP, CHIMP_BLACKSMITH, 5, false,
         GOODS_MACES, GOODS_SWORDS, {kMaking, 6, 5}},
        {"an armourer with no iron", STRUCT_ARMOURERS_WORKSHOP, CHIMP_ARMOURER, 9, false,
         0, 0, {kIron, 0, 0}},
        {"an armourer at work", STRUCT_ARMOURERS_WORKSHOP, CHIMP_ARMOURER, 5, false,
         0, 0, {0, 0, 0}},
        {"a tanner with no hides", STRUCT_TANNERS_WORKSHOP, CHIMP_TANNER, 1, false,
         0, 0, {kHides, 0, 0}},
    };
    // clang-format on
    chimp_table.row_limit = std::max(chimp_table.row_limit, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Structure& s = structure_table.rows[size_t(finished_structure(7, c.type, 1))];
        s.product = int16_t(c.product);
        s.next_product = int16_t(c.next);
        s.worker = {};
        s.worker[0] = 20;
        Chimp& w = chimp_table[20];
        w.status = CHIMP_STATUS_ALIVE;
        w.type = int16_t(c.worker_type);
        w.ai_status = int16_t(c.step);
        w.resting = c.resting ? 1 : 0;
        const WorkshopStatus got = workshop_status(s);
        EXPECT_EQ(std::tie(got.first, got.making, got.next),
                  std::tie(c.status.first, c.status.making, c.status.next));
    }
}

// The workplace's status line by what its workers do: the quarry's own line, the mill's by its
// miller furthest behind, a workshop's with its worker's activity under it, the iron mine's
// digger, the others' last worker; missing workers and peasants come first.
TEST_F(ObjectClicksTest, TheStatusLineFollowsTheWorkplaceAndItsWorkers) {
    struct Case {
        const char* what;
        int32_t type;
        std::vector<int32_t> steps;  // one worker per step, rows 20, 21, ...
        int32_t missing;
        StatusLine line;
    };
    const Case cases[] = {
        {"quarry", STRUCT_QUARRY, {0}, 0, {18, 2}},
        {"mill", STRUCT_MILL, {5, 3}, 0, {52, 6}},
        {"mill at its first step", STRUCT_MILL, {1}, 0, {52, 8}},
        {"mill whose miller is off his round", STRUCT_MILL, {9}, 0, {}},
        {"fletcher", STRUCT_FLETCHERS_WORKSHOP, {0}, 0, {18, 10, -10, 20, 10}},
        {"iron mine", STRUCT_IRON_MINE, {0, 0}, 0, {18, 10, -20, 21, 0}},
        {"woodcutter", STRUCT_WOODCUTTERS_HUT, {0}, 0, {18, 10, -20, 20, 0}},
        {"one of two missing", STRUCT_IRON_MINE, {0}, 1, {18, 5}},
        {"a peasant still", STRUCT_WOODCUTTERS_HUT, {-1}, 0, {18, 4}},
    };
    for (const Case& c : cases) {
        Structure& s = structure_table.rows[size_t(finished_structure(7, c.type, 1))];
        s.worker = {};
        s.workers_wanted = int16_t(c.steps.size() + size_t(c.missing));
        s.workers_present = int16_t(c.steps.size());
        s.workers_missing = int16_t(c.missing);
        s.access_checked = 1;
        s.switched_off = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const int32_t row = 20 + int32_t(i);
            Chimp& w = chimp_table[row];
            w.status = CHIMP_STATUS_ALIVE;
            w.type = c.steps[i] < 0 ? CHIMP_PEASANT : CHIMP_WOODCUTTER;
            w.ai_status = int16_t(std::max(c.steps[i], 0));
            s.worker[i] = int16_t(row);
        }
        chimp_table.row_limit = std::max(chimp_table.row_limit, 24);
        const StatusLine l = structure_status_line(s);
        EXPECT_EQ(std::tie(l.group, l.index, l.dy, l.activity_chimp, l.activity_dy),
                  std::tie(c.line.group, c.line.index, c.line.dy, c.line.activity_chimp,
                           c.line.activity_dy))
            << c.what;
    }
}
