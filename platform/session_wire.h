#pragma once
// The bytes the sockets backend puts on the network, and their readers. Everything here reads
// what any machine on the network may send: every reader checks the whole layout and answers
// false (or broken) rather than trusting a length, a count or a name.
//
// Enumeration datagrams (UDP): a fixed 24-byte header (magic, kind, version, the application
// GUID); a request pads it with zeros to a reply's length; a reply adds the instance, the session's
// TCP port, its players, limit, joinable flag and its name in 256 UTF-16 units, zero-terminated.
//
// Frames (TCP): a 4-byte little-endian length of what follows, a kind byte, then the payload.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/session.h"

namespace platform::wire {

constexpr uint16_t kProtocolVersion = 1;
constexpr uint32_t kDatagramMagic = 0x564F4D42;  // any other program's datagram is ignored

enum : uint8_t {
    DATAGRAM_REQUEST = 1,
    DATAGRAM_REPLY = 2,
};
constexpr size_t kDatagramHeaderBytes = 24;
constexpr size_t kReplyBytes = kDatagramHeaderBytes + 16 + 8 + 2 * kSessionNameUnits;
// A request is as long as its reply (zeros after the header), so that a forged sender address
// cannot turn a host into an amplifier of traffic towards someone else.
constexpr size_t kRequestBytes = kReplyBytes;

// A session as its reply carries it; the looker adds the address the reply came from.
struct Reply {
    Guid instance{};
    uint16_t port = 0;
    int32_t players = 0;
    int32_t player_limit = 0;
    bool joinable = false;
    std::u16string name;
};

std::vector<uint8_t> write_request();
std::vector<uint8_t> write_reply(const Reply& reply);
// A request of this program and protocol, nothing else.
bool read_request(std::span<const uint8_t> datagram);
// A reply of this program and protocol whose counts make sense and whose name is terminated
// within its field; the name is cut at the terminator.
bool read_reply(std::span<const uint8_t> datagram, Reply& out);

enum FrameKind : uint8_t {
    FRAME_JOIN = 1,       // joiner to host: asks for an id
    FRAME_WELCOME = 2,    // host to joiner: its id, the host's id and the other players
    FRAME_REFUSED = 3,    // host to joiner: closed, full or another session
    FRAME_MESH = 4,       // joiner to a player the host listed: "I am id N"
    FRAME_PEER = 5,       // host to every player: a joiner's id and where it listens
    FRAME_HOST_NOW = 6,   // the new host to every survivor, before anything else it sends
    FRAME_MESSAGE = 7,    // a message of the session's user
    FRAME_KEEPALIVE = 8,  // sent when a connection was quiet for a while
};
constexpr size_t kFrameHeaderBytes = 5;
// A frame's payload is at most one message.
constexpr size_t kFramePayloadLimit = kSessionMessageLimit;

struct Frame {
    uint8_t kind = 0;
    std::span<const uint8_t> payload;
    size_t consumed = 0;  // header and payload
};
enum class FrameStatus : uint8_t {
    need_more,  // the bytes so far are the start of a frame
    frame,
    broken,  // too long, empty, or an unknown kind: the connection is closed
};
// The first frame of a connection's buffered bytes.
FrameStatus next_frame(std::span<const uint8_t> buffered, Frame& out);
void append_frame(std::vector<uint8_t>& out, uint8_t kind, std::span<const uint8_t> payload);

// What a joiner says first: this program, this protocol, which session, where it listens.
struct Join {
    Guid application{};
    uint16_t version = 0;
    Guid instance{};
    uint16_t listen_port = 0;
};
// A joiner's first words to a player the host listed: Join plus the id the host gave it.
struct Mesh {
    Join join;
    int32_t id = 0;
};
struct PeerEntry {
    int32_t id = 0;
    uint32_t ipv4 = 0;
    uint16_t port = 0;
};
struct Welcome {
    int32_t your_id = 0;
    int32_t host_id = 0;
    std::vector<PeerEntry> peers;  // every other player but the host, at most the limit
};
enum class Refusal : uint8_t {
    closed = 1,
    full = 2,
    wrong_session = 3,
};

// A usable player id: the session never hands out 0 or -1.
constexpr bool valid_id(int32_t id) {
    return id != 0 && id != -1;
}

std::vector<uint8_t> write_join(const Join& join);
std::vector<uint8_t> write_mesh(const Mesh& mesh);
std::vector<uint8_t> write_welcome(const Welcome& welcome);
std::vector<uint8_t> write_peer(const PeerEntry& peer);
bool read_join(std::span<const uint8_t> payload, Join& out);
bool read_mesh(std::span<const uint8_t> payload, Mesh& out);
// Ids valid and unique (the joiner's and the host's among them), at most the session's limit.
bool read_welcome(std::span<const uint8_t> payload, Welcome& out);
bool read_peer(std::span<const uint8_t> payload, PeerEntry& out);
// This program and protocol.
bool join_is_ours(const Join& join);

}  // namespace platform::wire
