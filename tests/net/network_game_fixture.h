#pragma once
// The wire of three machines (tests/net/wire_fixture.h) in a temporary working and documents
// folder, with the network game's interface hooks counted and every chore this machine sent
// readable as its type, target and unpacked payload.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/compressor.h"
#include "engine/files/file_manager.h"
#include "net/network_game_hooks.h"
#include "platform/os.h"
#include "tests/net/chat_ring_view.h"
#include "tests/net/wire_fixture.h"
#include "tests/support/temp_folder.h"
#include "world/world_map.h"

struct SentChore {
    int32_t type;
    int32_t target;  // 0 every machine
    Bytes payload;
};

inline int32_t panels_opened = 0, panels_closed = 0, games_left = 0, victories = 0,
               end_overlays = 0;
inline std::vector<int32_t> opened_panels;

class NetworkGameTest : public WireTest {
protected:
    void SetUp() override {
        WireTest::SetUp();
        world_map.reset_world();  // a tick that runs on after a resume finds a world
        folder = std::make_unique<WorkingFolder>("netgame");
        panels_opened = panels_closed = games_left = victories = end_overlays = 0;
        opened_panels.clear();
        network_game_hooks = {};
        network_game_hooks.open_panel = [](int32_t panel, int32_t) {
            ++panels_opened;
            opened_panels.push_back(panel);
        };
        network_game_hooks.close_panel = [] { ++panels_closed; };
        network_game_hooks.leave_game = [] { ++games_left; };
        network_game_hooks.show_victory = [] { ++victories; };
        network_game_hooks.show_end_overlay = [] { ++end_overlays; };
        net_session.chore_latency = 0;
    }
    void TearDown() override {
        network_game_hooks = {};
        WireTest::TearDown();
        folder.reset();
    }

    // The chores this machine sent since the last call, unpacked.
    std::vector<SentChore> take_sent() {
        std::vector<SentChore> out;
        for (const auto& s : wire->sent) {
            const Bytes& p = s.bytes;
            if (p.empty() || p[0] == PACKET_HEARTBEAT || p[0] == PACKET_PING || p[0] == PACKET_PONG)
                continue;
            if (p[0] != PACKET_PACKED) {
                out.push_back({p[0], s.target, Bytes(p.begin() + kChorePacketHeader, p.end())});
                continue;
            }
            Bytes raw(static_cast<size_t>(kLargestChorePayload));
            const int32_t n = unpack_rle(std::span(p).subspan(size_t(kPackedPacketHeader)), raw);
            raw.resize(size_t(std::max(n, 0)));
            out.push_back({p[1], s.target, raw});
        }
        wire->sent.clear();
        return out;
    }
    std::vector<int32_t> sent_types() {
        std::vector<int32_t> types;
        for (const SentChore& c : take_sent())
            types.push_back(c.type);
        return types;
    }

    // A file of the player's own folder of that kind ("MapsZenlith\\", "SavesZenlith\\").
    static std::string user_file(bool maps, const std::string& name) {
        char path[kPathSize];
        if (maps)
            user_maps_folder(path, 1);
        else
            user_saves_folder(path, 1);
        return platform::resolve_path(std::string(path) + name);
    }
    static void write_bytes(const std::string& path, const Bytes& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    static Bytes read_bytes(const std::string& path) {
        Bytes out;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return out;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            out.push_back(uint8_t(c));
        std::fclose(f);
        return out;
    }
    static void put_i32(Bytes& b, int32_t v) {
        for (int32_t i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    static int32_t get_i32(const Bytes& b, size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= uint32_t(b[at + i]) << (8 * i);
        return int32_t(v);
    }
    // A name in a field of `bytes` bytes: 8-bit, or UTF-16 when wide.
    static Bytes name_field(const std::string& name, size_t bytes, bool wide) {
        Bytes b(bytes, 0);
        for (size_t i = 0; i < name.size(); ++i) {
            const size_t at = wide ? 2 * i : i;
            if (at < bytes) b[at] = uint8_t(name[i]);
        }
        return b;
    }

    // The chat as this machine shows it: how many lines, and the newest line's sender and text.
    static int32_t chat_shown() { return chat_messages(); }
    static int32_t newest_chat_sender() { return newest_chat().sender; }

    std::unique_ptr<WorkingFolder> folder;
};
