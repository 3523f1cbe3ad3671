#include "rules/advisor.h"

#include <algorithm>
#include <numeric>

#include "ai/lord_messages.h"
#include "chimps/chimp_table.h"
#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/player_ranking.h"
#include "rules/players.h"
#include "ui/local_view.h"

AdvisorStats advisor_stats;
AdvisorLordLines advisor_lord_lines = default_advisor_lord_lines();

namespace {

constexpr int32_t kQuietFighting = 50;     // kills and losses of a period below this: it died down
constexpr int32_t kEarlierFighting = 150;  // the two periods before held more than this
constexpr uint32_t kSealCheckMs = 1000;
constexpr uint32_t kRankCheckMs = 300000;
constexpr int32_t kStructureRemarkTotal = 5;

constexpr std::array<const char*, 7> kWinningRemarks = {
    "Genie_30.wav", "Genie_31.wav", "Genie_32.wav", "Genie_34.wav",
    "Genie_37.wav", "Genie_38.wav", "Genie_39.wav",
};
constexpr std::array<const char*, 3> kLosingRemarks = {"Genie_42.wav", "Genie_43.wav",
                                                       "Genie_44.wav"};
constexpr std::array<const char*, 8> kRankRemarks = {
    "Genie_15.wav", "Genie_16.wav", "Genie_17.wav", "Genie_18.wav",
    "Genie_19.wav", "Genie_20.wav", "Genie_21.wav", "Genie_22.wav",
};

int32_t local_player() {
    const int32_t slot = net_session.local_slot;
    return slot >= 0 && slot < kPlayerRows ? slot : 0;
}

// The bookkeeping of a remark happens whether or not the player wants to hear the advisor.
void speak(const char* name) {
    if (local_view.speech_flag) fx_manager.play_speech_file(name);
}

// The local player is in the game view of a running game that is no combat mission.
bool advisor_listening() {
    const PlayerRecord& me = players[local_player()];
    return local_view.current_view == VIEW_GAME && me.game_result == 0 && me.lord_killed == 0 &&
           game_session.game_mode != GAME_MODE_COMBAT_CAMPAIGN;
}

template <size_t N>
void shift_history(std::array<int32_t, N>& history) {
    std::copy_backward(history.begin(), history.end() - 1, history.end());
}

int32_t sum_of_earlier(const std::array<int32_t, kAdvisorHistory>& history) {
    return std::accumulate(history.begin() + 1, history.end(), 0);
}

// The killer who took most from the local player over the nine earlier periods; 0 when none.
int32_t heaviest_killer() {
    int32_t best = 0, best_sum = 0;
    for (int32_t k = 1; k < kPlayerRows; ++k) {
        const int32_t sum = sum_of_earlier(advisor_stats.loss_history_by_killer[size_t(k)]);
        if (sum > best_sum) {
            best = k;
            best_sum = sum;
        }
    }
    return best;
}

void close_period() {
    AdvisorStats& s = advisor_stats;
    shift_history(s.kill_history);
    shift_history(s.loss_history);
    for (auto& row : s.loss_history_by_killer)
        shift_history(row);
    s.kill_history[0] = s.kills;
    int32_t lost = 0;
    for (int32_t k = 1; k < kPlayerRows; ++k) {
        s.loss_history_by_killer[size_t(k)][0] = s.losses[size_t(k)];
        lost += s.losses[size_t(k)];
    }
    s.loss_history[0] = lost;
}

// Once a bout of fighting has died down, says how it went.
void remark_on_fighting() {
    AdvisorStats& s = advisor_stats;
    if (s.quiet_periods < 2 || s.loss_history[0] + s.kills >= kQuietFighting) return;
    const int32_t recent_kills = s.kill_history[1] + s.kill_history[2];
    const int32_t recent_losses = s.loss_history[1] + s.loss_history[2];
    if (recent_kills + recent_losses <= kEarlierFighting) return;
    const int32_t recent = strength_ratio_class(recent_kills, recent_losses);
    const int32_t overall =
        strength_ratio_class(sum_of_earlier(s.kill_history), sum_of_earlier(s.loss_history));
    if (recent == 0) {
        if (overall != 0) return;
        speak("Genie_29.wav");
    } else if (recent > 0 && overall > 0) {
        speak(kWinningRemarks[size_t((recent + overall) / 2 - 1)]);
    } else if (recent < 0 && overall < 0) {
        const int32_t c = (recent + overall) / 2;
        speak(kLosingRemarks[size_t(-c - 1)]);
        const int32_t killer = c == -3 ? heaviest_killer() : 0;
        if (killer != 0 && !players.same_team(killer, local_player()))
            advisor_lord_lines.victory(killer);
    } else {
        return;
    }
    s.quiet_periods = 0;
}

void remark_on_structures() {
    auto& lost = advisor_stats.structures_lost;
    if (lost[0] > 1 && std::accumulate(lost.begin(), lost.end(), 0) > kStructureRemarkTotal) {
        speak("Genie_41.wav");
        lost.fill(0);
        return;
    }
    shift_history(lost);
    lost[0] = 0;
}

bool lord_lives(int32_t player) {
    return chimp_table.find_lord_chimp(player) != 0;
}

// A place nobody holds belongs to no team.
bool on_local_team(int32_t player) {
    return player > 0 && players.same_team(player, local_player());
}

// A computer ally cheers when the team holds second place but not the last, and worries when it
// holds both; each line is said once until the standing changes.
void ally_reacts_to_ranking() {
    AdvisorStats& s = advisor_stats;
    const int32_t second = player_at_rank(1);
    const int32_t last = last_ranked_player();
    const int32_t ally = players.team_ally_of(local_player());
    const bool ally_speaks = ally != 0 && lord_lives(ally);
    int32_t mood = 1;
    if (on_local_team(second) && !on_local_team(last) && ally_speaks) {
        mood = 0;
        if (s.ally_mood != 0) advisor_lord_lines.team_winning(ally);
    }
    if (on_local_team(last) && on_local_team(second) && ally_speaks) {
        mood = 2;
        if (s.ally_mood != 2) advisor_lord_lines.team_losing(ally);
    }
    s.ally_mood = mood;
}

// True when the sealed-off remark was made this frame.
bool check_seal(uint32_t now) {
    AdvisorStats& s = advisor_stats;
    if (now - s.seal_check_time <= kSealCheckMs) return false;
    s.seal_check_time = now;
    const bool sealed = players.is_sealed_from_enemies(local_player());
    if (sealed && s.sealed_said == 0) {
        speak("Genie_45.wav");
        s.sealed_said = 1;
        return true;
    }
    if (!sealed) s.sealed_said = 0;
    return false;
}

void check_rank(uint32_t now) {
    AdvisorStats& s = advisor_stats;
    if (now - s.rank_time < kRankCheckMs || game_session.game_paused != 0) return;
    s.rank_time = now;
    const int32_t rank = local_player_rank();
    if (s.last_rank == -1) {
        s.last_rank = rank;
        return;
    }
    if (rank <= 0) return;
    if (rank == 1 && s.last_rank == 1) {
        speak("Genie_40.wav");
        return;
    }
    if (rank < s.last_rank - 2) {
        // A rise of three places or more; the next check still measures from the old rank.
        speak("Genie_25.wav");
        return;
    }
    speak(kRankRemarks[size_t(std::min<int32_t>(rank, int32_t(kRankRemarks.size())) - 1)]);
    s.last_rank = rank;
    ally_reacts_to_ranking();
}

}  // namespace

AdvisorLordLines default_advisor_lord_lines() {
    return {lord_say_victory, lord_say_team_winning, lord_say_team_losing};
}

void reset_advisor_stats() {
    const uint32_t now = platform::clock_ms();
    advisor_stats = {};
    advisor_stats.last_rank = -1;
    advisor_stats.ally_mood = 1;
    advisor_stats.seal_check_time = now;
    advisor_stats.rank_time = now;
}

void advisor_add_kill_value(int32_t value) {
    if (value > 0) advisor_stats.kills += value;
}

void advisor_add_chimp_loss(int32_t value, int32_t killer) {
    if (value < 0 && killer >= 0 && killer < kPlayerRows)
        advisor_stats.losses[size_t(killer)] -= value;
}

void advisor_add_structure_loss(int32_t n) {
    advisor_stats.structures_lost[0] += n;
}

int32_t strength_ratio_class(int32_t a, int32_t b) {
    const int64_t kills = std::max(a, 1), losses = std::max(b, 1);
    if (kills > losses) {
        const int64_t c = kills * 100 / losses;
        if (c < 150) return 0;
        if (c >= 270) return 7;
        return int32_t((c - 150) / 20 + 1);
    }
    const int64_t c = losses * 100 / kills;
    if (c < 150) return 0;
    if (c < 190) return -1;
    if (c < 240) return -2;
    return -3;
}

void advisor_analyse() {
    if (!advisor_listening()) return;
    AdvisorStats& s = advisor_stats;
    ++s.quiet_periods;
    close_period();
    remark_on_fighting();
    s.kills = 0;
    s.losses.fill(0);
    remark_on_structures();
}

void update_advisor() {
    const uint32_t now = platform::clock_ms();
    AdvisorStats& s = advisor_stats;
    if (!advisor_listening()) {
        // Opening the object panel is still being in the game; any other view is leaving it.
        if (local_view.current_view != VIEW_GAME_OBJECT_PANEL) s.entered = 0;
        return;
    }
    if (s.entered == 0) {
        reset_advisor_stats();
        s.entered = 1;
    }
    if (net_session.net_mode == NET_MODE_SINGLE || sound_system.is_speech_playing()) return;
    if (check_seal(now)) return;
    check_rank(now);
}
