#pragma once
// What this machine's chat ring holds, for the tests that look at the notices a chore leaves.
#include <algorithm>
#include <cstdint>
#include <string>

#include "net/net_session.h"

// The messages in the ring (at most its size).
inline int32_t chat_messages() {
    const auto& e = net_session.chat_entries;
    return int32_t(
        std::count_if(e.begin(), e.end(), [](const ChatEntry& c) { return c.shown != 0; }));
}
inline const ChatEntry& newest_chat() {
    return net_session.chat_entries[size_t(net_session.chat_ring_index)];
}
inline std::string newest_chat_text() {
    return net_session.chat_ring_text[size_t(net_session.chat_ring_index)].data();
}
