#pragma once
// The sessions backend over POSIX sockets. Sessions are looked for over UDP: a request to a
// host's port, or broadcast on the local network and sent to this machine when no host is
// given, is answered by every host whose session takes joiners. The players of a session talk
// over TCP, each to each (a full mesh), in length-prefixed frames, one FIFO per connection. The
// host hands out the ids and tells every player of every joiner; a joiner then connects to each
// player the host named. A player is gone when its connection breaks or stays silent past the
// keepalive; when the host goes, the lowest remaining id hosts. Every socket is non-blocking:
// connections are made, read and written while the session is pumped (by send, receive and
// pump), and nothing waits.
//
// A provider is one machine; several may live side by side in one process (the tests do).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/session.h"

namespace platform {

// Timings of the backend, in milliseconds of clock_ms.
// A connection with nothing to send for this long sends a keepalive.
constexpr uint32_t kKeepaliveQuietMs = 5'000;
// Nothing heard for this long and the player is gone: longer than the game's own watch, which
// notices a silent player at 15 s and drops him at 60 s, so that the game acts first.
constexpr uint32_t kConnectionSilenceMs = 90'000;
// An accepted connection must say who it is within this; a player the host announced must
// connect within the second.
constexpr uint32_t kPendingConnectionMs = 10'000;
constexpr uint32_t kAnnouncedPlayerMs = 20'000;
// A join that has no answer from the host within this fails.
constexpr uint32_t kJoinTimeoutMs = 15'000;
// A listed session that stops answering is dropped from the list after this.
constexpr uint32_t kListingLifetimeMs = 10'000;
// Accepted connections that have not said who they are; more are closed at once.
constexpr size_t kMaxPendingConnections = 8;
// Bytes queued for one connection; a player that reads nothing for so long is broken.
constexpr size_t kOutboxLimit = 64u << 20;

class SocketSession;

class SocketProvider final : public SessionProvider {
public:
    // The port hosting uses when the address gives none; 0 lets the system choose (tests).
    explicit SocketProvider(uint16_t default_port = kDefaultSessionPort);
    ~SocketProvider() override;
    SocketProvider(const SocketProvider&) = delete;
    SocketProvider& operator=(const SocketProvider&) = delete;

    SessionResult enumerate(const SessionAddress& where) override;
    std::vector<SessionListing> listings() override;
    void stop_enumeration() override;
    Session* host(const SessionAddress& where, const SessionDescription& description,
                  SessionResult& result) override;
    Session* join(const Guid& instance, SessionResult& result) override;
    void close() override;

    // Joins the session `instance` at a host's address (host byte order), listed or not.
    Session* join_at(uint32_t ipv4, uint16_t port, const Guid& instance, SessionResult& result);
    // The port this machine's session listens on (TCP and UDP alike); 0 without a session.
    uint16_t session_port() const;
    Session* session() const;

private:
    struct Found {
        SessionListing listing;
        uint32_t heard;
    };
    void read_replies();

    uint16_t default_port_;
    int finder_ = -1;  // the looker's UDP socket
    std::vector<Found> found_;
    std::unique_ptr<SocketSession> session_;
};

}  // namespace platform
