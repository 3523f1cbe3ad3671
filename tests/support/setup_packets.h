#pragma once
// Payloads of the joining and set-up chores as another machine sends them, for the tests that
// play that machine.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace setup_packets {

using Bytes = std::vector<uint8_t>;

inline void put(Bytes& p, const void* v, size_t n) {
    const size_t at = p.size();
    p.resize(at + n);
    std::memcpy(p.data() + at, v, n);
}
inline void put32(Bytes& p, int32_t v) {
    put(p, &v, 4);
}
// A UTF-16 name in a field of `chars` characters (not terminated when it fills them).
inline void put_name(Bytes& p, const std::u16string& name, size_t chars) {
    std::vector<char16_t> wide(chars, 0);
    std::copy_n(name.begin(), std::min(name.size(), chars), wide.begin());
    put(p, wide.data(), chars * 2);
}
inline Bytes words(std::initializer_list<int32_t> values) {
    Bytes p;
    for (int32_t v : values)
        put32(p, v);
    return p;
}

// A plain chore packet due at once: type, three bytes of turn, the payload.
inline Bytes chore_packet(int32_t type, const Bytes& payload) {
    Bytes p = {uint8_t(type), 0, 0, 0};
    if (!payload.empty()) put(p, payload.data(), payload.size());
    return p;
}

inline Bytes player_info(int32_t slot, int32_t face, int32_t side, const std::u16string& name) {
    Bytes p = words({slot, face, side});
    put_name(p, name, 250);
    p.resize(p.size() + 80, 0);
    return p;
}

inline Bytes select_map(int32_t index, const std::u16string& name) {
    Bytes p = words({index});
    put_name(p, name, 1000);
    return p;
}

constexpr std::array<int8_t, 8> kAllFree = {-10, -10, -10, -10, -10, -10, -10, -10};
constexpr std::array<int32_t, 9> kNoNames = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

struct SlotTableArgs {
    std::array<int32_t, 9> ids, ready, lords, name_index;
    std::array<int8_t, 8> positions;
};
inline Bytes slot_table(const SlotTableArgs& t) {
    Bytes p;
    const auto table = [&p](const std::array<int32_t, 9>& words) {
        for (int32_t w : words)
            put32(p, w);
    };
    table(t.ids);
    p.resize(p.size() + 18, 0);  // the two reserved rows
    table(t.ready);
    table(t.lords);
    table(t.name_index);
    for (int8_t owner : t.positions)
        p.push_back(uint8_t(owner));
    return p;
}

// The type a packet carries, packed or not.
inline int32_t type_of(const Bytes& packet) {
    return packet[0] == 125 ? packet[1] : packet[0];
}

}  // namespace setup_packets
