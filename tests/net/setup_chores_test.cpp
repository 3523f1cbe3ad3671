// The set-up chores as they arrive from another machine: values within their ranges are taken,
// anything else refuses the chore whole and changes nothing.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "net/chore.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scripted_peers.h"

namespace setup_chores_test {

namespace {

// This machine is neither the host nor the joiner, so chores from both arrive as another player's.
constexpr int32_t kHostId = 21, kJoinerId = 22, kLocalId = 23;

class SetupChoresTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        NetSession& n = net_session;
        n.reset_session_state();
        // The host is the transport's: whose word counts is never the payload's to say.
        wire = std::make_unique<ScriptedPeers>(
            std::initializer_list<ScriptedPeer>{{kHostId, 1}, {kJoinerId, 2}, {kLocalId, 3}},
            kLocalId, kHostId);
        wire->seat();
        // -10 marks a starting position that nobody holds.
        n.position_owner.fill(-10);
        reset_game_setup_options();
    }
    void TearDown() override {
        // The peers go before the base fixture takes down the game they are attached to.
        wire.reset();
        GameTest::TearDown();
    }
    std::unique_ptr<ScriptedPeers> wire;
    // Appends the object's bytes as they lie in memory, without length or alignment.
    static void put(std::vector<uint8_t>& p, const void* v, size_t n) {
        const auto* b = static_cast<const uint8_t*>(v);
        for (size_t i = 0; i < n; ++i)
            p.push_back(b[i]);
    }
    // Builds 33 bytes: four words (16), nine team bytes indexed by slot, where entry 0 is unused
    // by these cases, and eight position bytes, each holding the owner's slot.
    static std::vector<uint8_t> slot_state(int32_t ready, int32_t lord, int32_t variant,
                                           int32_t host, std::array<uint8_t, 9> teams,
                                           std::array<int8_t, 8> positions) {
        std::vector<uint8_t> p;
        for (int32_t w : {ready, lord, variant, host})
            put(p, &w, 4);
        put(p, teams.data(), 9);
        put(p, positions.data(), 8);
        return p;
    }
    // The name field is always 1000 units, so the payload is 4 + 2000 bytes whatever the name. A
    // shorter name is followed by zeros; one of 1000 units leaves no terminator.
    static std::vector<uint8_t> select_map(int32_t index, const std::u16string& name) {
        std::vector<uint8_t> p;
        put(p, &index, 4);
        std::array<char16_t, 1000> wide{};
        std::copy_n(name.begin(), std::min<size_t>(name.size(), wide.size()), wide.begin());
        put(p, wide.data(), sizeof wide);
        return p;
    }
    // Hands the payload straight to the receiving side, so the tests choose the sender freely.
    static void arrive(int32_t type, int32_t sender, const std::vector<uint8_t>& payload) {
        net_session.store_received_chore(type, sender, 0, payload);
    }
    // Counts refusals for a bad payload only; a chore turned away for another reason would not
    // raise it.
    static int32_t refused() { return net_session.refusals[size_t(ChoreRefusal::bad_payload)]; }
};

TEST_F(SetupChoresTest, SlotStateTakesTheSendersEntriesAndTheHostsTeamsAndPositions) {
    NetSession& n = net_session;
    // A joiner claiming to be host: his ready flag is taken, his teams and positions are not.
    arrive(
        CHORE_SLOT_STATE, kJoinerId,
        slot_state(1, 0, -1, 1, {0, 4, 4, 0, 0, 0, 0, 0, 0}, {1, 0, -10, -10, -10, -10, -10, -10}));
    // The false claim does not get the chore refused; the parts a joiner may not set are simply
    // passed over.
    EXPECT_EQ(refused(), 0);
    EXPECT_EQ(n.slot_ready[2], 1);
    EXPECT_EQ(n.position_owner[0], -10);
    EXPECT_EQ(n.slot_teams[1], 0);
    EXPECT_EQ(n.setup_dirty, 1);
    // The host's payload says it is no host; the transport says otherwise.
    arrive(
        CHORE_SLOT_STATE, kHostId,
        slot_state(1, 0, -1, 0, {0, 4, 4, 0, 0, 0, 0, 0, 0}, {1, 0, -10, -10, -10, -10, -10, -10}));
    // The same teams and positions as before now count: slot 1 gets team 4 and holds position 0.
    EXPECT_EQ(n.slot_teams[1], 4);
    EXPECT_EQ(n.position_owner[0], 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        int32_t sender = kJoinerId;
    };
    const std::array<int8_t, 8> free{-10, -10, -10, -10, -10, -10, -10, -10};
    const std::array<uint8_t, 9> none{};
    // Each payload has one fault. The two with bad positions come from the joiner, whose positions
    // would not be taken anyway, so the whole payload is checked before the sender's role decides
    // what to use.
    const Case bad[] = {
        {"ready 2", slot_state(2, 0, -1, 0, none, free)},
        {"lord 17", slot_state(1, 17, 0, 0, none, free)},
        {"variant 9", slot_state(1, 3, 9, 0, none, free)},
        {"team 5 from the host", slot_state(1, 0, -1, 1, {0, 5}, free), kHostId},
        {"a position held twice",
         slot_state(1, 0, -1, 0, none, {3, 3, -10, -10, -10, -10, -10, -10})},
        {"slot 8 of 0..7", slot_state(1, 0, -1, 0, none, {8, -10, -10, -10, -10, -10, -10, -10})},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        const int32_t before = refused();
        // Copies, not references, so they still show the state before the chore.
        const auto owners = n.position_owner;
        const auto lords = n.computer_slots;
        arrive(CHORE_SLOT_STATE, c.sender, c.payload);
        EXPECT_EQ(refused(), before + 1);
        EXPECT_EQ(n.position_owner, owners);
        EXPECT_EQ(n.computer_slots, lords);
    }
}

TEST_F(SetupChoresTest, ChosenMapNamesStayInTheMapsFolder) {
    arrive(CHORE_SELECT_MAP, kHostId, select_map(3, u"Riverlands"));
    EXPECT_STREQ(game_setup.map_name.data(), "Riverlands");
    // The index 3 in the payload does not come through: the name is taken and the index stays at
    // none.
    EXPECT_EQ(game_setup.map_index, -1);
    // An empty name with index -1 is a valid choice of no map, not a fault.
    arrive(CHORE_SELECT_MAP, kHostId, select_map(-1, u""));
    EXPECT_STREQ(game_setup.map_name.data(), "");

    std::strcpy(game_setup.map_name.data(), "Kept");
    // Fills the field to its last unit, so the reader finds no terminator and must not run on.
    const std::u16string endless(1000, u'a');
    // Path separators of both kinds, a drive colon, the parent folder and letters outside ASCII
    // are each refused, and the earlier name stays.
    for (const std::u16string& name :
         {std::u16string(u"../../home"), std::u16string(u"maps\\x"), std::u16string(u"C:x"),
          std::u16string(u".."), std::u16string(u"\u0421\u0435\u043b\u043e"), endless}) {
        const int32_t before = refused();
        arrive(CHORE_SELECT_MAP, kHostId, select_map(2, name));
        EXPECT_EQ(refused(), before + 1);
        EXPECT_STREQ(game_setup.map_name.data(), "Kept");
    }
    arrive(CHORE_SELECT_MAP, kHostId, select_map(600, u"Islet"));  // beyond the list
    EXPECT_STREQ(game_setup.map_name.data(), "Kept");
}

TEST_F(SetupChoresTest, GameSettingsAreTakenWholeOrNotAtAll) {
    // Packed by the host, applied here too.
    wire.reset();
    // This machine is now the host itself, so issuing the chore both packs the settings and
    // applies them here.
    wire = std::make_unique<ScriptedPeers>(
        std::initializer_list<ScriptedPeer>{{kHostId, 1}, {kJoinerId, 2}}, kHostId, kHostId);
    wire->seat();
    game_setup.handicap = 5;
    game_setup.percent_option = 40;
    net_session.position_owner[2] = 0;
    ASSERT_TRUE(net_session.issue_chore(CHORE_GAME_SETTINGS));
    EXPECT_EQ(game_setup.handicap, 5);

    // The same 88 bytes with one word out of range are refused.
    std::vector<uint8_t> payload;
    const GameSetup& g = game_setup;
    // The layout is 16 switch bytes, eight words (32), 20 option bytes, three words (12) and 8
    // positions: 16 + 32 + 20 + 12 + 8 = 88. The literal 1 stands in the handicap's place, unlike
    // the current 5, so that a partly applied payload would show.
    put(payload, g.option_switches.data(), 16);
    for (int32_t w : {g.slider_option, 400 /* percent */, g.option_one_a, g.option_one_b, 1,
                      g.option_four, g.three_way_choice, g.on_off_one})
        put(payload, &w, 4);
    put(payload, g.on_off_options.data(), 20);
    for (int32_t w : {g.game_rule_option, g.on_off_one_b, g.last_on_off})
        put(payload, &w, 4);
    put(payload, net_session.position_owner.data(), 8);
    ASSERT_EQ(payload.size(), 88u);
    const int32_t before = refused();
    arrive(CHORE_GAME_SETTINGS, kHostId, payload);
    EXPECT_EQ(refused(), before + 1);
    // The handicap in the payload was within range, yet it is not taken, because the percentage of
    // 400 spoils the whole chore.
    EXPECT_EQ(game_setup.handicap, 5);
    EXPECT_EQ(game_setup.percent_option, 40);
    // Within range, every word is taken.
    const int32_t percent = 70;
    // The percentage is the second word behind the 16 switch bytes, hence offset 16 + 4 = 20.
    std::memcpy(payload.data() + 20, &percent, 4);
    arrive(CHORE_GAME_SETTINGS, kHostId, payload);
    EXPECT_EQ(game_setup.percent_option, 70);
    // The handicap that was held back before is now applied along with the corrected word.
    EXPECT_EQ(game_setup.handicap, 1);
}

}  // namespace

}  // namespace setup_chores_test
