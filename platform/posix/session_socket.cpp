/*
 * Runs multiplayer sessions over IPv4, with a TCP connection between each pair of players and UDP
 * datagrams for finding sessions. SocketProvider asks for sessions, collects the replies as
 * listings and owns at most one SocketSession, made by hosting or joining. There is no thread for
 * the session: pump accepts, reads, writes and checks timeouts, and send, describe, listings and a
 * receive with no events waiting call it. Frames to send gather in a link's out buffer, or in the
 * player's waiting buffer until a link exists; messages and notices that arrive queue in events_
 * for receive. A joiner learns its id and the other players from the host's welcome and then
 * connects to each of them. When the host is lost, the survivors settle on the lowest id.
 */
#include "platform/session_socket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>
#include <random>

#include "platform/clock.h"
#include "platform/session_wire.h"

namespace platform {

namespace {

using namespace wire;

// Bytes read from one connection in one pump, so that a flood cannot hold the frame loop.
constexpr size_t kReadPerPump = 1u << 20;
// A full megabyte per pump is thus 16 full chunks. The chunk lives on the stack of read_link.
constexpr size_t kReadChunk = 64u * 1024;
// Binding the UDP port beside a system-chosen TCP port can collide; so many tries.
constexpr int kBindTries = 16;
// These addresses are in host byte order, as are the stored ones; address_of converts them for the
// system.
constexpr uint32_t kLoopback = INADDR_LOOPBACK;
constexpr uint32_t kBroadcast = INADDR_BROADCAST;
// Ids start above 0, because 0 means everyone as a target and unknown as a link's id.
constexpr int32_t kFirstId = 1;

// A time after `now` (a link heard after the pump read the clock) is no time at all, not 49 days
// of the wrapping difference.
bool elapsed(uint32_t now, uint32_t since, uint32_t ms) {
    // The unsigned difference survives the clock's wrap: since 0xFFFFFFFB and now 5 give 10. With
    // since 1005 and now 1000 the signed result is -5, so nothing has elapsed.
    return int32_t(now - since) >= int32_t(ms);
}

sockaddr_in address_of(uint32_t ipv4, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ipv4);
    a.sin_port = htons(port);
    return a;
}

// Tells which port the system picked for a socket bound to port 0. Returns 0 if that cannot be
// found out.
uint16_t bound_port(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) return 0;
    return ntohs(a.sin_port);
}

// Resets the caller's variable to -1, so closing it again does nothing and later tests for fd < 0
// hold.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// A socket of the type bound to the port on every address (0: the system picks the port).
int bound_socket(int type, uint16_t port, int option) {
    // Non-blocking, since the accept and receive loops run until the system has nothing more to
    // give; a blocking socket would stall the caller there.
    int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // Must come before bind, which is where address reuse is decided.
    setsockopt(fd, SOL_SOCKET, option, &on, sizeof on);
    sockaddr_in a = address_of(INADDR_ANY, port);
    // close_fd also sets fd to -1, so a failed bind returns -1 below.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) close_fd(fd);
    return fd;
}

int udp_socket(uint16_t port) {
    return bound_socket(SOCK_DGRAM, port, SO_BROADCAST);
}

int tcp_listener(uint16_t port) {
    int fd = bound_socket(SOCK_STREAM, port, SO_REUSEADDR);
    if (fd >= 0 && listen(fd, 16) != 0) close_fd(fd);
    return fd;
}

// A TCP listener and a UDP socket on the same port number: the port a session is known by.
bool bind_pair(uint16_t port, int& tcp, int& udp) {
    // Only port 0 is worth repeating, as each try brings another port. If TCP gets 40001 and UDP
    // 40001 is taken, both are given up and the system picks again; a port the caller fixed fails
    // at once.
    for (int attempt = 0; attempt < kBindTries; ++attempt) {
        tcp = tcp_listener(port);
        if (tcp < 0) return false;
        udp = udp_socket(bound_port(tcp));
        if (udp >= 0) return true;
        close_fd(tcp);
        if (port != 0) return false;
    }
    return false;
}

void tune_stream(int fd) {
    const int on = 1;
    // Sends small frames at once rather than holding them back until earlier data is acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A numeric IPv4 address; names are looked up apart, since a lookup can wait on the network.
bool parse_host(const std::string& host, uint32_t& ipv4) {
    in_addr a{};
    if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
    ipv4 = ntohl(a.s_addr);
    return true;
}

// Every byte is random, with no version or variant bits set. It tells one session from another,
// even on the same address and port.
Guid random_guid() {
    std::random_device device;
    Guid g{};
    for (uint8_t& b : g)
        b = uint8_t(device());
    return g;
}

}  // namespace

// One machine's part in a session, as host or joiner. It goes from closed to open when hosting; a
// joiner goes from closed to connecting, then to open on the welcome or to failed. Not guarded by
// any lock, so its calls must not overlap.
class SocketSession final : public Session {
public:
    ~SocketSession() override { close(); }

    bool start_host(uint16_t port, const SessionDescription& description);
    bool start_join(uint32_t ipv4, uint16_t port, const Guid& instance);
    uint16_t port() const { return listener_ >= 0 ? bound_port(listener_) : 0; }
    bool refused() const { return refused_; }

    SessionState state() const override { return state_; }
    int32_t local_id() const override { return local_id_; }
    // Reads as 0 until the session is open, so a joiner sees no host before the welcome.
    int32_t host_id() const override { return state_ == SessionState::open ? host_id_ : 0; }
    // A player is a peer once its connection is made and has said who it is, and until the
    // notice of his leave is taken.
    bool is_peer(int32_t id) const override {
        if (state_ != SessionState::open) return false;
        // Such a player is already out of players_, but the caller has not yet been told, so the
        // id stays valid until receive hands over the notice.
        if (std::find(leaving_.begin(), leaving_.end(), id) != leaving_.end()) return true;
        const Player* p = find_player(id);
        return p && p->link && !p->link->connecting;
    }
    SessionResult send(int32_t target, std::span<const uint8_t> bytes, Delivery delivery) override;
    SessionResult receive(Received& out, std::span<uint8_t> buffer) override;
    void pump() override;
    SessionResult describe(const SessionDescription& description) override;
    void close() override;

private:
    // An incoming link turns into player through attach, and so does to_host on the welcome. A
    // mesh_out link keeps its kind, but its frames and timeouts are handled as a player's.
    enum class LinkKind : uint8_t {
        incoming,  // accepted; has not said who it is
        to_host,   // this joiner's connection to the host
        mesh_out,  // this joiner's connection to a player the host listed
        player,    // a player's connection, its id known
    };
    // Held through unique_ptr in links_, so its address stays put while that vector grows;
    // Player::link depends on this. A lost link is marked dead and removed at the end of the pump,
    // so that loops over links_ keep their footing.
    struct Link {
        int fd = -1;
        LinkKind kind = LinkKind::incoming;
        int32_t id = 0;          // the player at the far end, 0 while unknown
        int32_t claimed_id = 0;  // an incoming mesh connection waiting for the host's word
        bool connecting = false;
        bool closing = false;  // refused: goes once what is queued went out
        bool dead = false;
        uint32_t peer_ipv4 = 0;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
        // How much of out the system has already taken. It never passes out.size(), and goes back
        // to 0 when the sent part is cut off.
        size_t out_sent = 0;
        // Clock times in milliseconds: when the link was made, when bytes last came in, and when
        // bytes last went out.
        uint32_t opened = 0, heard = 0, sent = 0;
    };
    // Stored by value in players_, so a pointer to one must not be kept across adding or removing
    // players.
    struct Player {
        int32_t id;
        uint32_t ipv4;
        uint16_t port;
        Link* link;                    // null until its connection is there
        std::vector<uint8_t> waiting;  // frames for it until then
        // When this machine learned of the player; the time allowed for its connection runs from
        // here.
        uint32_t announced;
    };
    // An event waiting for receive. The size in head stays 0 here and is filled in from bytes on
    // delivery.
    struct Entry {
        Received head;
        std::vector<uint8_t> bytes;
    };

    Player* find_player(int32_t id);
    const Player* find_player(int32_t id) const;
    Link* add_link(int fd, LinkKind kind);
    void queue(Link& link, uint8_t kind, std::span<const uint8_t> payload);
    void queue_to(Player& p, uint8_t kind, std::span<const uint8_t> payload);
    void notice(SessionEvent event, int32_t player);

    void accept_connections();
    void answer_requests();
    void read_link(Link& link);
    void flush_link(Link& link);
    void watch_link(Link& link, uint32_t now);
    void watch_announced(uint32_t now);
    void lose(Link& link);
    void player_gone(int32_t id);
    void choose_new_host();

    // Frames, by who sent them.
    bool on_frame(Link& link, const Frame& frame);
    bool on_first_frame(Link& link, const Frame& frame);
    bool on_join(Link& link, const Join& join);
    bool on_mesh(Link& link, const Mesh& mesh);
    bool on_welcome(Link& link, const Welcome& welcome);
    bool on_player_frame(Link& link, const Frame& frame);
    void on_peer(const PeerEntry& peer);
    void on_host_now(int32_t sender);
    void attach(Link& link, Player& p);

    SessionState state_ = SessionState::closed;
    bool refused_ = false;
    int listener_ = -1;
    int udp_ = -1;
    // Chosen at random by the host. Joins and mesh claims must carry the same value, which keeps
    // out machines that mean another session.
    Guid instance_{};
    SessionDescription description_;
    int32_t local_id_ = 0;
    int32_t host_id_ = 0;
    // Above every id this machine has heard of, those of players gone included, so that a new
    // host never hands out an id twice in a session.
    int32_t next_id_ = kFirstId + 1;
    uint32_t join_started_ = 0;
    std::vector<std::unique_ptr<Link>> links_;
    // This machine is not in the list, so player counts add one for it.
    std::vector<Player> players_;          // every other player this machine knows
    std::vector<uint8_t> before_welcome_;  // a joiner's frames to everyone, until it has an id
    std::deque<Entry> events_;
    std::vector<int32_t> leaving_;  // players gone whose notice waits in events_
};

// The host takes id 1 and next_id_ starts at 2, so the first joiner becomes player 2.
bool SocketSession::start_host(uint16_t port, const SessionDescription& description) {
    if (!bind_pair(port, listener_, udp_)) return false;
    instance_ = random_guid();
    description_ = description;
    local_id_ = host_id_ = kFirstId;
    state_ = SessionState::open;
    return true;
}

// A joiner listens too, since players who join later connect to it. The listener therefore has to
// be bound before the join frame is written, which carries its port.
bool SocketSession::start_join(uint32_t ipv4, uint16_t port, const Guid& instance) {
    if (!bind_pair(0, listener_, udp_)) return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a = address_of(ipv4, port);
    // EINPROGRESS is the usual answer of a non-blocking connect; read_link finds out later how it
    // ended.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return false;
    }
    instance_ = instance;
    state_ = SessionState::connecting;
    join_started_ = clock_ms();
    Link* host = add_link(fd, LinkKind::to_host);
    // Holds back the join frame queued below: flush_link sends nothing until read_link has seen
    // the connection succeed.
    host->connecting = true;
    host->peer_ipv4 = ipv4;
    queue(*host, FRAME_JOIN,
          write_join({kApplicationGuid, kProtocolVersion, instance_, this->port()}));
    return true;
}

SocketSession::Player* SocketSession::find_player(int32_t id) {
    for (Player& p : players_)
        if (p.id == id) return &p;
    return nullptr;
}

const SocketSession::Player* SocketSession::find_player(int32_t id) const {
    for (const Player& p : players_)
        if (p.id == id) return &p;
    return nullptr;
}

SocketSession::Link* SocketSession::add_link(int fd, LinkKind kind) {
    tune_stream(fd);
    auto link = std::make_unique<Link>();
    link->fd = fd;
    link->kind = kind;
    // All three clocks start now, so a new link is neither silent nor overdue at its first check.
    link->opened = link->heard = link->sent = clock_ms();
    links_.push_back(std::move(link));
    return links_.back().get();
}

void SocketSession::queue(Link& link, uint8_t kind, std::span<const uint8_t> payload) {
    append_frame(link.out, kind, payload);
}

// Callers need not care whether the player is connected yet: attach moves the waiting frames to
// the link in their order.
void SocketSession::queue_to(Player& p, uint8_t kind, std::span<const uint8_t> payload) {
    if (p.link)
        queue(*p.link, kind, payload);
    else
        append_frame(p.waiting, kind, payload);
}

void SocketSession::notice(SessionEvent event, int32_t player) {
    // The 0 after the event stands where a message carries its sender's id, since a notice has no
    // sender.
    events_.push_back({{event, 0, player, 0}, {}});
}

SessionResult SocketSession::send(int32_t target, std::span<const uint8_t> bytes,
                                  Delivery /*delivery: every frame travels guaranteed*/) {
    if (state_ != SessionState::open && state_ != SessionState::connecting)
        return SessionResult::not_open;
    if (bytes.size() > kSessionMessageLimit) return SessionResult::too_large;
    // Before the welcome no ids are known, so only a message to everyone can be taken. It is kept
    // until on_welcome copies it to each player.
    if (state_ == SessionState::connecting) {
        if (target != 0) return SessionResult::no_such_player;
        append_frame(before_welcome_, FRAME_MESSAGE, bytes);
        pump();
        return SessionResult::ok;
    }
    if (target != 0) {
        // Sending to oneself is refused like an unknown id, and a message to everyone does not
        // come back to the sender either.
        Player* p = target == local_id_ ? nullptr : find_player(target);
        if (!p) return SessionResult::no_such_player;
        queue_to(*p, FRAME_MESSAGE, bytes);
    } else {
        for (Player& p : players_)
            queue_to(p, FRAME_MESSAGE, bytes);
    }
    // Sends the frame now if the network takes it. The ok means the message was queued, not that
    // it arrived.
    pump();
    return SessionResult::ok;
}

SessionResult SocketSession::receive(Received& out, std::span<uint8_t> buffer) {
    if (state_ == SessionState::closed || state_ == SessionState::failed)
        return SessionResult::not_open;
    // Pumps only when no event is waiting, so a caller that empties the queue in a loop does not
    // touch the network for each message.
    if (events_.empty()) pump();
    if (events_.empty()) return SessionResult::no_messages;
    Entry& e = events_.front();
    // The event stays at the front, so the caller can come back with a larger buffer; until then
    // nothing behind it is delivered.
    if (e.bytes.size() > buffer.size()) return SessionResult::too_large;
    out = e.head;
    out.size = e.bytes.size();
    if (!e.bytes.empty()) std::memcpy(buffer.data(), e.bytes.data(), e.bytes.size());
    events_.pop_front();
    // Once the notice is taken, is_peer stops answering true for this player.
    if (out.event == SessionEvent::player_gone) std::erase(leaving_, out.player);
    return SessionResult::ok;
}

SessionResult SocketSession::describe(const SessionDescription& description) {
    if (state_ != SessionState::open) return SessionResult::not_open;
    if (host_id_ != local_id_) return SessionResult::failed;
    // Stored before it is sent, as answer_requests and on_join go by this copy when they list the
    // session or refuse a joiner.
    description_ = description;
    const std::vector<uint8_t> told = write_description(description_);
    for (Player& p : players_)
        queue_to(p, FRAME_DESCRIBE, told);
    pump();
    return SessionResult::ok;
}

void SocketSession::close() {
    // What was already sent goes out as far as the network takes it now; unread input is
    // drained first, since closing over it would reset the connection and lose what is in flight.
    for (auto& link : links_) {
        if (link->dead || link->fd < 0) continue;
        // A link still connecting cannot take data, so what it has queued is dropped.
        while (!link->connecting && link->out_sent < link->out.size()) {
            const ssize_t n = ::send(link->fd, link->out.data() + link->out_sent,
                                     link->out.size() - link->out_sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            link->out_sent += size_t(n);
        }
        uint8_t chunk[4096];
        while (recv(link->fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
        }
        // Ends the stream after the bytes already handed over, so the far end reads them all
        // before it sees the end.
        shutdown(link->fd, SHUT_WR);
        close_fd(link->fd);
    }
    links_.clear();
    players_.clear();
    events_.clear();
    leaving_.clear();
    before_welcome_.clear();
    close_fd(listener_);
    close_fd(udp_);
    // A failed session stays failed when closed again. Code that closes because of a failure sets
    // failed after this call, since this line would otherwise leave it closed.
    if (state_ != SessionState::failed) state_ = SessionState::closed;
}

void SocketSession::pump() {
    if (state_ != SessionState::open && state_ != SessionState::connecting) return;
    // First, so that a new connection can be read in this same pump.
    accept_connections();
    answer_requests();
    // Links added while reading (a welcome's mesh connections) are read from the next pump.
    for (size_t i = 0; i < links_.size(); ++i) {
        // Found by index afresh each time, because reading a welcome adds links and may move the
        // vector's storage. The Link itself does not move.
        Link& link = *links_[i];
        if (!link.dead) read_link(link);
    }
    // Taken after the reads: a link heard during them must not look heard in the future, which
    // the wrapping difference would take for 49 days of silence.
    const uint32_t now = clock_ms();
    for (size_t i = 0; i < links_.size(); ++i) {
        Link& link = *links_[i];
        // Checked again before the flush, as the watch may have lost the link. Watching first also
        // lets a keepalive it queues go out in this pump.
        if (!link.dead) watch_link(link, now);
        if (!link.dead) flush_link(link);
    }
    watch_announced(now);
    // Removed only now, when no loop or handler holds a reference to a dead link any more.
    std::erase_if(links_, [](const std::unique_ptr<Link>& l) { return l->dead; });
    // Covers both a connection that never completes and a host that accepts but sends no welcome.
    if (state_ == SessionState::connecting && elapsed(now, join_started_, kJoinTimeoutMs)) {
        close();
        state_ = SessionState::failed;
    }
}

void SocketSession::accept_connections() {
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        int fd = accept4(listener_, reinterpret_cast<sockaddr*>(&from), &size,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Counts the connections that have not yet become a player's, including those being
        // refused. Counted anew for each arrival, since every accepted one adds to it.
        const size_t pending = size_t(std::count_if(links_.begin(), links_.end(), [](auto& l) {
            return l->kind == LinkKind::incoming && !l->dead;
        }));
        if (pending >= kMaxPendingConnections) {
            ::close(fd);  // surplus: whoever opens so many is not joining honestly
            continue;
        }
        // The address comes from the connection itself, not from what the joiner says. on_join
        // passes it on to the other players as the place to connect to.
        add_link(fd, LinkKind::incoming)->peer_ipv4 = ntohl(from.sin_addr.s_addr);
    }
}

void SocketSession::answer_requests() {
    // The spare byte shows up a datagram that is too long: it arrives with a length above
    // kRequestBytes instead of being cut to the right size.
    uint8_t datagram[kRequestBytes + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n =
            recvfrom(udp_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) return;
        const int32_t players = int32_t(players_.size()) + 1;
        // Only the host answers, and only while there is room: with a limit of 4, it replies at 3
        // players and goes silent at 4. Requests are still read, so that old ones do not pile up
        // and get answered later.
        const bool listed = state_ == SessionState::open && host_id_ == local_id_ &&
                            description_.joinable && players < description_.player_limit;
        if (!listed || !read_request({datagram, size_t(n)})) continue;
        const std::vector<uint8_t> reply = write_reply(
            {instance_, port(), players, description_.player_limit, true, description_.name});
        sendto(udp_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
}

void SocketSession::read_link(Link& link) {
    if (link.connecting) {
        pollfd p{link.fd, POLLOUT, 0};
        // A zero timeout only asks: not yet writable means the connect is still under way. Once
        // writable, SO_ERROR tells whether it succeeded.
        if (poll(&p, 1, 0) <= 0) return;
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(link.fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) return lose(link);
        link.connecting = false;
    }
    uint8_t chunk[kReadChunk];
    bool ended = false;  // what came before the end is still read
    // A connection whose frames are not read yet (its claim waits for the host's word) is read
    // no further than one frame: the rest waits in the system's buffers.
    const bool held = link.claimed_id != 0 || link.closing;
    // Can run over the limit by less than one chunk, as the total is tested before each read.
    for (size_t total = 0; total < kReadPerPump;) {
        // Room for one whole frame of the largest size is enough, since parsing starts again as
        // soon as the claim is confirmed.
        if (held && link.in.size() >= kFrameHeaderBytes + kFramePayloadLimit) break;
        const ssize_t n = recv(link.fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        // Zero bytes mean the far end finished. Real errors take the same path, so the frames
        // received before either are still handled.
        if (n <= 0) {
            ended = true;
            break;
        }
        link.in.insert(link.in.end(), chunk, chunk + n);
        link.heard = clock_ms();
        total += size_t(n);
    }
    // Frames are taken out by moving this offset, and the bytes are erased once at the end instead
    // of after each frame.
    size_t used = 0;
    // Tested before each frame, since a handler may lose this link, refuse it or leave it waiting
    // on a claim. In the last case the following frames stay in the buffer.
    while (!link.dead && !link.closing && link.claimed_id == 0) {
        Frame frame;
        const FrameStatus status = next_frame(std::span(link.in).subspan(used), frame);
        if (status == FrameStatus::need_more) break;
        if (status == FrameStatus::broken || !on_frame(link, frame)) return lose(link);
        used += frame.consumed;
    }
    if (link.dead) return;
    // What remains is an unfinished frame, or the frames held back by a claim.
    link.in.erase(link.in.begin(), link.in.begin() + ptrdiff_t(used));
    if (ended) lose(link);
}

void SocketSession::flush_link(Link& link) {
    if (link.connecting) return;
    while (link.out_sent < link.out.size()) {
        const ssize_t n = ::send(link.fd, link.out.data() + link.out_sent,
                                 link.out.size() - link.out_sent, MSG_NOSIGNAL);
        if (n < 0) {
            // The system's buffer is full for now; the rest goes out in a later pump.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
            return lose(link);
        }
        link.out_sent += size_t(n);
        link.sent = clock_ms();
    }
    if (link.out_sent == link.out.size()) {
        link.out.clear();
        link.out_sent = 0;
        // The refusal has gone out in full, so the connection has done its work.
        if (link.closing) lose(link);
    } else if (link.out_sent > link.out.size() / 2) {
        // Sent bytes are cut off only once they are more than half the buffer: with 60,000 of
        // 100,000 sent, 40,000 move. Cutting after every send would move the same bytes again and
        // again.
        link.out.erase(link.out.begin(), link.out.begin() + ptrdiff_t(link.out_sent));
        link.out_sent = 0;
    }
    // A player that does not read fast enough is dropped, instead of letting the buffer grow
    // without end.
    if (link.out.size() > kOutboxLimit) lose(link);
}

void SocketSession::watch_link(Link& link, uint32_t now) {
    const bool known = link.kind == LinkKind::player || link.kind == LinkKind::mesh_out;
    if (!known) {
        // A connection that never says who it is, or whose claim the host never confirms.
        if (link.kind == LinkKind::incoming && elapsed(now, link.opened, kPendingConnectionMs))
            lose(link);
        return;
    }
    // The keepalives of the far end count as being heard, so a player with nothing to say is not
    // taken for a lost one.
    if (elapsed(now, link.heard, kConnectionSilenceMs)) return lose(link);
    // Queued frames will show the far end a sign of life by themselves, so a keepalive is added
    // only when there are none.
    if (link.out.empty() && elapsed(now, link.sent, kKeepaliveQuietMs)) {
        queue(link, FRAME_KEEPALIVE, {});
        link.sent = now;
    }
}

void SocketSession::watch_announced(uint32_t now) {
    // Collected first, because player_gone erases from players_ and would upset a loop over it.
    std::vector<int32_t> missing;
    for (const Player& p : players_)
        if (!p.link && elapsed(now, p.announced, kAnnouncedPlayerMs)) missing.push_back(p.id);
    for (int32_t id : missing)
        player_gone(id);
}

void SocketSession::lose(Link& link) {
    // lose and player_gone call each other. This test and the links they clear first make a
    // player's loss get handled once, whichever of them comes first.
    if (link.dead) return;
    link.dead = true;
    close_fd(link.fd);
    if (link.kind == LinkKind::to_host && state_ == SessionState::connecting) {
        // Without the host there is no session to join. close destroys the link itself, so neither
        // this method nor its callers may touch the link afterwards.
        close();
        state_ = SessionState::failed;
        return;
    }
    if (link.id != 0) {
        // Cleared first, so that player_gone finds no link and does not come back here.
        if (Player* p = find_player(link.id); p && p->link == &link) p->link = nullptr;
        player_gone(link.id);
    }
}

void SocketSession::player_gone(int32_t id) {
    Player* p = find_player(id);
    if (!p) return;
    if (p->link) {
        Link* link = p->link;
        p->link = nullptr;
        // With the id cleared, lose closes the connection without calling player_gone again.
        link->id = 0;
        lose(*link);
    }
    std::erase_if(players_, [id](const Player& q) { return q.id == id; });
    // The notice is queued before a new host is chosen, so the caller hears who left before
    // hearing who hosts now.
    notice(SessionEvent::player_gone, id);
    leaving_.push_back(id);
    if (id == host_id_) choose_new_host();
}

void SocketSession::choose_new_host() {
    // Each survivor works this out alone. With 1 gone from 1, 2, 3 and 4, those who know the same
    // players all arrive at 2, without a vote.
    int32_t lowest = local_id_;
    for (const Player& p : players_)
        lowest = std::min(lowest, p.id);
    host_id_ = lowest;
    if (lowest != local_id_) {
        notice(SessionEvent::host_is, lowest);
        return;
    }
    // Before anything else this machine sends, every survivor learns who hosts now.
    for (Player& p : players_)
        queue_to(p, FRAME_HOST_NOW, {});
    notice(SessionEvent::became_host, local_id_);
}

// For this and the handlers below, false makes read_link lose the link, while true keeps it and
// moves on to the next frame.
bool SocketSession::on_frame(Link& link, const Frame& frame) {
    if (link.kind == LinkKind::incoming || link.kind == LinkKind::to_host)
        return on_first_frame(link, frame);
    return on_player_frame(link, frame);
}

bool SocketSession::on_first_frame(Link& link, const Frame& frame) {
    if (link.kind == LinkKind::to_host) {
        if (frame.kind == FRAME_REFUSED) {
            refused_ = true;
            // False drops the link to the host, and lose then turns the join into a failure;
            // refused_ keeps the reason apart from a mere lost connection.
            return false;
        }
        Welcome welcome;
        return frame.kind == FRAME_WELCOME && read_welcome(frame.payload, welcome) &&
               on_welcome(link, welcome);
    }
    if (frame.kind == FRAME_JOIN) {
        Join join;
        return read_join(frame.payload, join) && on_join(link, join);
    }
    Mesh mesh;
    return frame.kind == FRAME_MESH && read_mesh(frame.payload, mesh) && on_mesh(link, mesh);
}

bool SocketSession::on_join(Link& link, const Join& join) {
    // Dropped without an answer: another application or protocol, a machine that is not the host,
    // or a joiner nobody could connect to. The cases below get a reason instead.
    if (!join_is_ours(join) || host_id_ != local_id_ || join.listen_port == 0) return false;
    const int32_t players = int32_t(players_.size()) + 1;
    std::optional<Refusal> why;
    if (join.instance != instance_)
        why = Refusal::wrong_session;
    else if (!description_.joinable)
        why = Refusal::closed;
    else if (players >= description_.player_limit)
        why = Refusal::full;
    if (why) {
        const uint8_t reason = uint8_t(*why);
        queue(link, FRAME_REFUSED, {&reason, 1});
        // Returns true so that the link lives until flush_link has sent the refusal; read_link
        // handles no further frames from it.
        link.closing = true;
        return true;
    }
    // Ids are not reused: if players 2 and 3 have joined and 3 leaves, the next joiner is 4. An
    // old notice about 3 cannot then be mistaken for the newcomer.
    const PeerEntry joiner{next_id_++, link.peer_ipv4, join.listen_port};
    Welcome welcome{joiner.id, local_id_, {}};
    const std::vector<uint8_t> announce = write_peer(joiner);
    // Runs before the joiner is added, so it is neither listed to itself nor announced to itself.
    // The host is left out of peers, as the joiner is already connected to it.
    for (Player& p : players_) {
        welcome.peers.push_back({p.id, p.ipv4, p.port});
        queue_to(p, FRAME_PEER, announce);
    }
    players_.push_back({joiner.id, joiner.ipv4, joiner.port, nullptr, {}, clock_ms()});
    attach(link, players_.back());
    // The welcome must be the first frame, for the joiner accepts nothing but that or a refusal.
    // The description can follow directly, because by then the joiner knows this link as the
    // host's.
    queue(link, FRAME_WELCOME, write_welcome(welcome));
    queue(link, FRAME_DESCRIBE, write_description(description_));
    return true;
}

bool SocketSession::on_mesh(Link& link, const Mesh& mesh) {
    if (!join_is_ours(mesh.join) || mesh.join.instance != instance_ || mesh.id == local_id_)
        return false;
    if (Player* p = find_player(mesh.id)) {
        // Only one connection per player: a second claim of a connected id is forged.
        if (p->link) return false;
        // The host's announcement came first, so the player is known and frames may already be
        // waiting for it.
        attach(link, *p);
        return true;
    }
    // Not announced yet: the host's word may still be on its way. Nothing more is read from
    // this connection until it comes (or the pending time runs out).
    link.claimed_id = mesh.id;
    return true;
}

void SocketSession::attach(Link& link, Player& p) {
    link.kind = LinkKind::player;
    link.id = p.id;
    link.claimed_id = 0;
    // Silence is not timed while a link is unidentified, so its count starts here.
    link.heard = clock_ms();
    p.link = &link;
    // Goes behind what is already queued, which keeps a mesh claim ahead of any message.
    link.out.insert(link.out.end(), p.waiting.begin(), p.waiting.end());
    p.waiting.clear();
}

bool SocketSession::on_welcome(Link& link, const Welcome& welcome) {
    local_id_ = welcome.your_id;
    host_id_ = welcome.host_id;
    // With own id 4, host 1 and peers 2 and 3, this gives 5. If this machine becomes host later,
    // it goes on from there.
    next_id_ = std::max(local_id_, host_id_) + 1;
    for (const PeerEntry& peer : welcome.peers)
        next_id_ = std::max(next_id_, peer.id + 1);
    state_ = SessionState::open;
    const uint32_t now = clock_ms();
    // The port is 0 because the host is already connected, over the very link that brought the
    // welcome.
    players_.push_back({host_id_, link.peer_ipv4, 0, nullptr, {}, now});
    attach(link, players_.back());
    for (const PeerEntry& peer : welcome.peers) {
        players_.push_back({peer.id, peer.ipv4, peer.port, nullptr, {}, now});
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a = address_of(peer.ipv4, peer.port);
        if (fd < 0 ||
            (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)) {
            if (fd >= 0) ::close(fd);
            continue;  // never connected: it is reported gone after the announced time
        }
        Link* mesh = add_link(fd, LinkKind::mesh_out);
        mesh->connecting = true;
        mesh->peer_ipv4 = peer.ipv4;
        // Queued before attach and before the messages below, since the far end must learn who is
        // calling before it can accept anything else.
        queue(*mesh, FRAME_MESH,
              write_mesh({{kApplicationGuid, kProtocolVersion, instance_, port()}, local_id_}));
        attach(*mesh, players_.back());
        // attach made it a player link; its own kind is put back, to mark that this side opened
        // it.
        mesh->kind = LinkKind::mesh_out;
    }
    // What this machine sent to everyone while it waited goes to everyone it now knows.
    for (Player& p : players_) {
        if (p.link)
            p.link->out.insert(p.link->out.end(), before_welcome_.begin(), before_welcome_.end());
        else
            p.waiting.insert(p.waiting.end(), before_welcome_.begin(), before_welcome_.end());
    }
    before_welcome_.clear();
    return true;
}

bool SocketSession::on_player_frame(Link& link, const Frame& frame) {
    switch (frame.kind) {
        case FRAME_MESSAGE:
            // The sender is taken from the link and not from the payload, so a player cannot speak
            // under another's id.
            events_.push_back({{SessionEvent::message, link.id, 0, 0},
                               std::vector<uint8_t>(frame.payload.begin(), frame.payload.end())});
            return true;
        case FRAME_KEEPALIVE:
            // read_link has already noted the time the bytes came, which is all a keepalive is
            // for.
            return frame.payload.empty();
        case FRAME_PEER: {
            PeerEntry peer;
            if (!read_peer(frame.payload, peer)) return false;
            // Only the host names new players; anyone else's word is ignored.
            if (link.id == host_id_) on_peer(peer);
            return true;
        }
        case FRAME_DESCRIBE: {
            SessionDescription d;
            if (!read_description(frame.payload, d)) return false;
            // Joiners keep the description up to date because any of them may become host, and
            // then answers requests and joins from this copy.
            if (link.id == host_id_) description_ = std::move(d);
            return true;
        }
        case FRAME_HOST_NOW:
            if (!frame.payload.empty()) return false;
            on_host_now(link.id);
            return true;
        default:
            return false;  // a join, welcome or claim on a connection that has said its piece
    }
}

void SocketSession::on_peer(const PeerEntry& peer) {
    // Naming this machine or a player already known changes nothing.
    if (peer.id == local_id_ || find_player(peer.id)) return;
    if (int32_t(players_.size()) + 1 >= kSessionPlayerLimit) return;
    players_.push_back({peer.id, peer.ipv4, peer.port, nullptr, {}, clock_ms()});
    next_id_ = std::max(next_id_, peer.id + 1);
    // Its connection may have come before the host's word.
    for (auto& link : links_) {
        if (!link->dead && link->claimed_id == peer.id) {
            // Clears the claim, so the frames held in the link's buffer are handled when it is
            // next read.
            attach(*link, players_.back());
            break;
        }
    }
}

void SocketSession::on_host_now(int32_t sender) {
    if (sender == host_id_) return;
    // Believed only from the survivor that would be chosen anyway: the lowest id once the host
    // is gone. The old host, still connected here, is then dropped so that one host remains.
    int32_t lowest = local_id_;
    // Leaves out the present host: with host 1 and players 2, 3 and 4, only the word of 2 is
    // accepted.
    for (const Player& p : players_)
        if (p.id != host_id_) lowest = std::min(lowest, p.id);
    if (sender != lowest) return;
    if (find_player(host_id_))
        player_gone(host_id_);
    else {
        // The host is not in players_, as when this machine held the role itself, so there is no
        // one to drop and the role simply passes on.
        host_id_ = sender;
        notice(SessionEvent::host_is, sender);
    }
}

SocketProvider::SocketProvider(uint16_t default_port) : default_port_(default_port) {}

SocketProvider::~SocketProvider() {
    close();
}

// The resolver works on this in the background through pointers to host, hints and request, so it
// lives on the heap and must neither move nor be freed while a lookup runs.
struct SocketProvider::Lookup {
    std::string host;
    uint16_t port = 0;
    addrinfo hints{};
    gaicb request{};
    bool done = false;
    bool found = false;
    uint32_t ipv4 = 0;
};

SessionResult SocketProvider::enumerate(const SessionAddress& where) {
    const uint16_t port = where.port ? where.port : kDefaultSessionPort;
    uint32_t ipv4 = 0;
    // With no host named, the whole local network is asked, and loopback as well for a session on
    // this same machine.
    if (where.host.empty()) return ask({kBroadcast, kLoopback}, port);
    if (parse_host(where.host, ipv4)) return ask({ipv4}, port);
    // The caller repeats the call to follow a lookup: it gets pending until the name is resolved,
    // and after that each call sends a request to the address found.
    if (lookup_ && lookup_->host == where.host) {
        finish_lookup();
        lookup_->port = port;
        if (!lookup_->done) return SessionResult::pending;
        if (lookup_->found) return ask({lookup_->ipv4}, port);
        drop_lookup();  // the next enumeration looks again
        return SessionResult::failed;
    }
    drop_lookup();
    lookup_ = std::make_unique<Lookup>();
    lookup_->host = where.host;
    lookup_->port = port;
    lookup_->hints.ai_family = AF_INET;
    lookup_->hints.ai_socktype = SOCK_DGRAM;
    lookup_->request.ar_name = lookup_->host.c_str();
    lookup_->request.ar_request = &lookup_->hints;
    gaicb* list[] = {&lookup_->request};
    // Returns at once; finish_lookup checks on the progress later, and no signal or callback is
    // involved.
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        lookup_.reset();
        return SessionResult::failed;
    }
    return SessionResult::pending;
}

SessionResult SocketProvider::ask(const std::vector<uint32_t>& targets, uint16_t port) {
    // Opened on first use and kept, because replies come back to the port the request left from.
    if (finder_ < 0) finder_ = udp_socket(0);
    if (finder_ < 0) return SessionResult::failed;
    read_replies();
    const std::vector<uint8_t> request = wire::write_request();
    bool any = false;
    for (uint32_t target : targets) {
        sockaddr_in to = address_of(target, port);
        // Every target is tried, and one successful send is enough: without a network, broadcast
        // may fail while loopback works.
        any |= sendto(finder_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof to) >= 0;
    }
    return any ? SessionResult::ok : SessionResult::failed;
}

// A lookup that has just ended sends its request at once.
void SocketProvider::finish_lookup() {
    if (!lookup_ || lookup_->done) return;
    const int status = gai_error(&lookup_->request);
    if (status == EAI_INPROGRESS) return;
    // Set before ask is called below, as ask comes back here through read_replies and would
    // otherwise repeat the work without end.
    lookup_->done = true;
    const addrinfo* result = status == 0 ? lookup_->request.ar_result : nullptr;
    if (result && result->ai_family == AF_INET) {
        lookup_->found = true;
        // Copied out before the result list is freed.
        lookup_->ipv4 =
            ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    }
    if (lookup_->request.ar_result) freeaddrinfo(lookup_->request.ar_result);
    // Cleared so that drop_lookup does not free the list a second time.
    lookup_->request.ar_result = nullptr;
    if (lookup_->found) ask({lookup_->ipv4}, lookup_->port);
}

void SocketProvider::drop_lookup() {
    if (!lookup_) return;
    // The lookup may have ended in the meantime, in which case there is nothing to cancel.
    finish_lookup();
    if (!lookup_->done && gai_cancel(&lookup_->request) == EAI_NOTCANCELED) {
        // The resolver still writes into the request: it is left to it rather than freed.
        static_cast<void>(lookup_.release());
        return;
    }
    if (lookup_->request.ar_result) freeaddrinfo(lookup_->request.ar_result);
    lookup_.reset();
}

void SocketProvider::read_replies() {
    finish_lookup();
    if (finder_ < 0) return;
    const uint32_t now = clock_ms();
    uint8_t datagram[wire::kReplyBytes + 1];
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = recvfrom(finder_, datagram, sizeof datagram, 0,
                                   reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) break;
        wire::Reply reply;
        if (!wire::read_reply({datagram, size_t(n)}, reply)) continue;
        // Sessions are told apart by instance, so one that answers both broadcast and loopback is
        // listed once, with the address of its latest reply.
        auto same = [&](const Found& f) { return f.listing.instance == reply.instance; };
        auto at = std::find_if(found_.begin(), found_.end(), same);
        // A session that reports itself full or closed leaves the list at once instead of waiting
        // to expire.
        if (!reply.joinable || reply.players >= reply.player_limit) {
            if (at != found_.end()) found_.erase(at);
            continue;
        }
        // The address is the one the reply came from; the port is the session's own, taken from
        // the reply.
        SessionListing listing{reply.instance,
                               reply.name,
                               reply.players,
                               reply.player_limit,
                               ntohl(from.sin_addr.s_addr),
                               reply.port};
        if (at != found_.end())
            *at = {listing, now};
        else if (found_.size() < kMaxListedSessions)
            found_.push_back({listing, now});
    }
    // A host that vanished sends no word of it, so a listing lasts only while fresh replies keep
    // arriving. The caller has to go on enumerating to keep the list alive.
    std::erase_if(found_,
                  [now](const Found& f) { return elapsed(now, f.heard, kListingLifetimeMs); });
}

std::vector<SessionListing> SocketProvider::listings() {
    // Keeps a running session alive while the caller does nothing but look at the list.
    if (session_) session_->pump();
    read_replies();
    std::vector<SessionListing> out;
    for (const Found& f : found_)
        out.push_back(f.listing);
    return out;
}

void SocketProvider::stop_enumeration() {
    // Comes before closing the socket, because finishing a lookup may send a request and open the
    // socket again.
    drop_lookup();
    close_fd(finder_);
    found_.clear();
}

Session* SocketProvider::host(const SessionAddress& where, const SessionDescription& description,
                              SessionResult& result) {
    // The old session goes first, which frees its port in case the new one wants the same.
    session_.reset();
    auto s = std::make_unique<SocketSession>();
    if (!s->start_host(where.port ? where.port : default_port_, description)) {
        result = SessionResult::failed;
        return nullptr;
    }
    session_ = std::move(s);
    result = SessionResult::ok;
    return session_.get();
}

// Takes only a session that is in the listings now, as its address and port come from there.
Session* SocketProvider::join(const Guid& instance, SessionResult& result) {
    read_replies();
    for (const Found& f : found_)
        if (f.listing.instance == instance)
            return join_at(f.listing.ipv4, f.listing.port, instance, result);
    result = SessionResult::no_session;
    return nullptr;
}

// The pointer returned belongs to the provider and is valid until the next host, join or close.
// Pending means the session is still connecting, and pumping it brings the welcome or the failure.
Session* SocketProvider::join_at(uint32_t ipv4, uint16_t port, const Guid& instance,
                                 SessionResult& result) {
    session_.reset();
    auto s = std::make_unique<SocketSession>();
    if (!s->start_join(ipv4, port, instance)) {
        result = SessionResult::failed;
        return nullptr;
    }
    session_ = std::move(s);
    result = SessionResult::pending;
    return session_.get();
}

void SocketProvider::close() {
    stop_enumeration();
    session_.reset();
}

uint16_t SocketProvider::session_port() const {
    return session_ ? session_->port() : 0;
}

Session* SocketProvider::session() const {
    return session_.get();
}

std::vector<uint32_t> local_ipv4_addresses() {
    std::vector<uint32_t> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    // Gives at most two addresses, in the system's order and in host byte order. An interface may
    // have no address at all, hence the null test.
    for (ifaddrs* i = list; i && out.size() < 2; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        out.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr));
    }
    freeifaddrs(list);
    return out;
}

}  // namespace platform
