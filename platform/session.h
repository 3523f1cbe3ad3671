#pragma once
// The network session between the machines of a game: each machine is one player with a nonzero
// id (never 0 or -1) that the session hands out, one of them the host. Messages keep their
// boundaries and arrive in the order each sender sent them; a guaranteed one is delivered, a
// plain one may be lost. The session reports a player who left once to every machine that stays,
// and when the host leaves it makes exactly one survivor host and tells every survivor the new
// host's id before any later message of that host. Nothing here blocks the frame loop.
//
// This half carries messages; hosting, finding and joining sessions are added beside it by the
// sockets backend. A backend is a Session; tests use the in-memory one (session_memory.h).
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// The largest message a session carries. A peer that sends more is closed as a broken peer, so
// an oversize message never blocks the queue behind it. It holds the largest packed chore, with
// room for a backend's own frame header.
constexpr size_t kSessionMessageLimit = 160 * 1024;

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
    too_large,  // a message above kSessionMessageLimit
    failed,     // the backend's own failure; the next call tries again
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

class Session {
public:
    virtual ~Session() = default;

    virtual int32_t local_id() const = 0;
    virtual int32_t host_id() const = 0;
    // Another player this session currently knows.
    virtual bool is_peer(int32_t id) const = 0;

    // To one player, or to every other player when target is 0.
    virtual SessionResult send(int32_t target, std::span<const uint8_t> bytes,
                               Delivery delivery) = 0;
    // Takes the next waiting message or notice. The buffer holds kSessionMessageLimit bytes.
    virtual SessionResult receive(Received& out, std::span<uint8_t> buffer) = 0;
    // Leaves the session; what was queued is dropped. Sends and receives answer not_open after.
    virtual void close() = 0;
};

}  // namespace platform
