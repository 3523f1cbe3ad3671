#pragma once
// The network session between the machines of a game: each machine is one player with a nonzero
// id (never 0 or -1) that the session hands out, one of them the host. Messages keep their
// boundaries and arrive in the order each sender sent them; a guaranteed one is delivered, a
// plain one may be lost. The session reports a player who left once to every machine that stays,
// and when the host leaves it makes exactly one survivor host and tells every survivor the new
// host's id before any later message of that host. Nothing here blocks the frame loop.
//
// A SessionProvider is one machine's way onto the network: it finds the sessions hosted there,
// hosts one or joins one, and hands back the Session that carries the messages. The sockets
// backend (session_socket.h) is the real one; tests also use the in-memory one
// (session_memory.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The largest message a session carries. A peer that sends more is closed as a broken peer, so
// an oversize message never blocks the queue behind it. It holds the largest packed chore, with
// room for a backend's own frame header.
constexpr size_t kSessionMessageLimit = 160 * 1024;

// A session holds at most this many players, the host among them.
constexpr int32_t kSessionPlayerLimit = 8;
// A session's name, in UTF-16 units with its terminator.
constexpr size_t kSessionNameUnits = 256;
// Sessions a list keeps; later ones are not listed.
constexpr size_t kMaxListedSessions = 50;
// The port a session is hosted on and looked for when the player gives none.
constexpr uint16_t kDefaultSessionPort = 47700;

using Guid = std::array<uint8_t, 16>;
// Every session of this program carries it; no other session is listed or joined.
constexpr Guid kApplicationGuid = {0x49, 0x0C, 0x4D, 0xF0, 0x9B, 0xC7, 0x4C, 0x4C,
                                   0xB9, 0x59, 0xD4, 0x1F, 0x1C, 0xCE, 0x46, 0x0E};

// Where to look for or host a session. An empty host looks on the local network (broadcast)
// and on this machine; port 0 is kDefaultSessionPort.
struct SessionAddress {
    std::string host;
    uint16_t port = 0;
};

// What a host tells the machines that look for sessions.
struct SessionDescription {
    std::u16string name;  // at most kSessionNameUnits - 1 units
    int32_t player_limit = kSessionPlayerLimit;
    bool joinable = true;  // false: closed to joiners, neither listed nor joined
};

// A session found on the network.
struct SessionListing {
    Guid instance{};
    std::u16string name;
    int32_t players = 0;
    int32_t player_limit = 0;
    uint32_t ipv4 = 0;  // the host's address and port, in host byte order
    uint16_t port = 0;
};

enum class Delivery : uint8_t {
    plain,       // may be lost; nothing is sent again
    guaranteed,  // delivered, in order with the sender's other messages
};

enum class SessionResult : int32_t {
    ok,
    pending,      // accepted, still going out (not a failure)
    no_messages,  // receive: nothing waits
    not_open,     // the session is closed or was never opened
    no_such_player,
    too_large,   // a message above kSessionMessageLimit
    failed,      // the backend's own failure; the next call tries again
    refused,     // the session is closed to joiners, full, or not this program's
    no_session,  // join: no listed session has that instance
};
const char* session_result_text(SessionResult result);

enum class SessionEvent : uint8_t {
    message,      // bytes from the player `sender`
    player_gone,  // `player` left the session (connection lost, closed, or broken)
    became_host,  // this machine is now the host
    host_is,      // `player` is now the host (told to every machine but the new host)
};

struct Received {
    SessionEvent event;
    int32_t sender;  // a message's sender; 0 for the session's own notices
    int32_t player;  // the player a notice names
    size_t size;     // bytes of a message written to the receive buffer
};

enum class SessionState : uint8_t {
    connecting,  // a join under way: no id yet; sends to everyone wait for the connection
    open,
    failed,  // the join was refused or the host could not be reached
    closed,
};

class Session {
public:
    virtual ~Session() = default;

    virtual SessionState state() const = 0;

    virtual int32_t local_id() const = 0;
    virtual int32_t host_id() const = 0;
    // Another player this session knows. A player who left stays known until the notice of his
    // leave is taken, so that every machine takes what he sent before it as his.
    virtual bool is_peer(int32_t id) const = 0;

    // To one player, or to every other player when target is 0.
    virtual SessionResult send(int32_t target, std::span<const uint8_t> bytes,
                               Delivery delivery) = 0;
    // Takes the next waiting message or notice. The buffer holds kSessionMessageLimit bytes.
    virtual SessionResult receive(Received& out, std::span<uint8_t> buffer) = 0;
    // Moves what waits on the network in and out without waiting for anything; send and
    // receive do it too.
    virtual void pump() {}
    // The host's description as the lookers see it; only the host changes it.
    virtual SessionResult describe(const SessionDescription& description) = 0;
    // Leaves the session; what was queued is dropped. Sends and receives answer not_open after.
    virtual void close() = 0;
};

class SessionProvider {
public:
    virtual ~SessionProvider() = default;

    // Starts looking for sessions at the address, or asks again; answers arrive while the
    // provider is polled. Never waits.
    virtual SessionResult enumerate(const SessionAddress& where) = 0;
    // The sessions found so far that take joiners, at most kMaxListedSessions.
    virtual std::vector<SessionListing> listings() = 0;
    virtual void stop_enumeration() = 0;
    // Hosts a session on the address's port. The session is open at once, this machine its host.
    virtual Session* host(const SessionAddress& where, const SessionDescription& description,
                          SessionResult& result) = 0;
    // Joins a listed session; the session connects in the background (state connecting).
    virtual Session* join(const Guid& instance, SessionResult& result) = 0;
    // The session last hosted or joined, closed: what it queued is dropped.
    virtual void close() = 0;
};

// The first two IPv4 addresses of this machine (not loopback), for display; host byte order.
std::vector<uint32_t> local_ipv4_addresses();

}  // namespace platform
