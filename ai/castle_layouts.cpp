// The inventory of castle layout files, and which of them the machines of a network game share.
#include <algorithm>
#include <string>

#include "ai/ai_lords.h"
#include "engine/files/file_manager.h"
#include "net/chore.h"
#include "net/net_session.h"

namespace {

constexpr std::array<const char*, kLayoutLords> kLayoutStems = {
    "rat",       "snake",   "pig",   "wolf", "haldric", "caliph",  "sultan",  "corwenna",
    "ostrabend", "meliant", "wazir", "emir", "quessa",  "sheriff", "marshal", "abbot"};

}  // namespace

const char* layout_stem(int32_t lord) {
    return lord >= 1 && lord <= kLayoutLords ? kLayoutStems[size_t(lord - 1)] : "";
}

namespace {

bool offered(const SelectableLords& list, int32_t lord) {
    const auto end = list.lords.begin() + std::clamp(list.count, 0, kLayoutLords);
    return std::find(list.lords.begin(), end, lord) != end;
}

}  // namespace

void AiCastleBuilder::scan_layout_files() {
    lord_layout_counts.fill(0);
    selectable_lords = {};
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        for (int32_t n = 1; n <= kLayoutsPerLord; ++n) {
            const std::string path =
                std::string("aiv\\") + layout_stem(lord) + std::to_string(n) + ".aiv";
            const int32_t g = (lord - 1) * kLayoutsPerLord + n - 1;
            layout_byte_sums[size_t(g)] = FileManager::file_byte_sum(path.c_str());
            if (layout_byte_sums[size_t(g)] != -1) ++lord_layout_counts[size_t(lord - 1)];
        }
        if (lord_layout_counts[size_t(lord - 1)] > 0)
            selectable_lords.lords[size_t(selectable_lords.count++)] = lord;
    }
    lords_with_layouts = selectable_lords.count;
}

void AiCastleBuilder::agree_layouts() {
    const NetSession& n = net_session;
    for (int32_t g = 0; g < kLayoutFiles; ++g) {
        if (n.net_mode == NET_MODE_SKIRMISH_SETUP) {
            layout_agreed[size_t(g)] = 1;
            continue;
        }
        int32_t first = -1, agreed = 0;
        for (int32_t s = 1; s < kSlotCount; ++s) {
            if (!n.slot_has_human(s)) continue;
            const int32_t sum = reported_byte_sums[size_t(s)][size_t(g)];
            if (first == -1) {
                first = s;
                agreed = sum != -1 ? 1 : 0;
            } else if (sum != reported_byte_sums[size_t(first)][size_t(g)]) {
                agreed = 0;
            }
        }
        layout_agreed[size_t(g)] = agreed;
    }
}

void AiCastleBuilder::list_selectable_lords() {
    NetSession& n = net_session;
    SelectableLords list{};
    for (int32_t lord = 1; lord <= kLayoutLords; ++lord) {
        bool everyone = lord_layout_counts[size_t(lord - 1)] > 0;
        if (n.in_network_game()) {
            for (int32_t s = 1; s < kSlotCount && everyone; ++s) {
                if (!n.slot_has_human(s) || s == n.local_slot) continue;
                const auto& counts = n.slot_layout_counts[size_t(s)];
                // A machine that has not told its counts yet is not asked about.
                if (counts[0] != -1 && counts[size_t(lord - 1)] <= 0) everyone = false;
            }
        }
        if (everyone) list.lords[size_t(list.count++)] = lord;
    }
    if (!n.in_network_game()) {
        selectable_lords = list;
        return;
    }
    if (!n.is_host) return;
    selectable_lords = list;
    bool dropped = false;
    for (int32_t s = 1; s < kSlotCount; ++s) {
        const int32_t lord = n.computer_slots[size_t(s)];
        if (n.slot_has_human(s) || lord == 0 || offered(list, lord)) continue;
        n.computer_slots[size_t(s)] = 0;
        if (session_interface_hooks.release_setup_slot)
            session_interface_hooks.release_setup_slot(s);
        n.chore_args.fill(0);
        n.chore_args[0] = s;
        n.issue_chore(CHORE_REMOVE_COMPUTER_PLAYER);
        dropped = true;
    }
    if (!dropped) return;
    n.normalize_teams();
    n.setup_changed = 1;
}
