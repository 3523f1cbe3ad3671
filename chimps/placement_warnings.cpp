// Three spoken hints about what the player should build, each at most once in 55 to 60 seconds
// of real time. They play on this machine only and change no game state.
#include "chimps/behaviour_services.h"
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"
#include "engine/sound/fx_manager.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "structures/structure_table.h"
#include "structures/structure_types.h"

namespace {

constexpr uint32_t kWarningGapMs = 60000;
constexpr uint32_t kWarningJitterMs = 5000;

template <int32_t Type>
bool local_player_owns_finished() {
    const int32_t player = net_session.local_slot;
    for (int32_t row = 1; row < kStructureRows; ++row) {
        if (structure_table.is_finished_of(row, player, Type)) return true;
    }
    return false;
}

bool always() {
    return true;
}

// Speaks the file when its gap has passed; the first call only starts the clock, a full gap ago.
void speak_when_due(int32_t slot, const char* file, bool (*wanted)()) {
    ChimpTable& t = chimp_table;
    uint32_t& stamp = t.placement_warning_stamps[size_t(slot)];
    const uint32_t now = platform::clock_ms();
    if (!t.placement_warning_primed[size_t(slot)]) {
        t.placement_warning_primed[size_t(slot)] = 1;
        stamp = now - kWarningGapMs;
    }
    // Unsigned differences stay right when the 32-bit clock wraps.
    if (now - stamp <= kWarningGapMs || !wanted()) return;
    fx_manager.play_speech_file(file);
    // Read, not drawn: the warnings run on this machine alone and must not move the cursor.
    stamp = now - random_table.secondary_value % kWarningJitterMs;
}

}  // namespace

void warn_placement_10() {
    speak_when_due(0, "placement_warning10.wav", local_player_owns_finished<STRUCT_GRANARY>);
}

void warn_placement_11() {
    speak_when_due(1, "placement_warning11.wav", always);
}

void warn_placement_12() {
    speak_when_due(2, "placement_warning12.wav", local_player_owns_finished<STRUCT_ARMOURY>);
}
