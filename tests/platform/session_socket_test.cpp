// The sockets backend in one process: a host and its joiners side by side on loopback, each a
// provider of its own, on ports the system hands out. The clock is the settable one, so the
// timeouts are stepped through; the loops below only wait for loopback to carry the bytes, each
// with a generous limit, and nothing asserts on the passing of real time.
#include "platform/session_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/session_wire.h"

namespace session_socket_test {

namespace {

using namespace platform;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kRounds = 4000;

struct Got {
    SessionEvent event;
    int32_t sender;
    int32_t player;
    std::vector<uint8_t> bytes;
    bool sender_known;  // a message's sender was a peer when the message was taken
};

struct Machine {
    SocketProvider provider{0};
    Session* session = nullptr;
    std::vector<Got> got;

    void pump() {
        if (!session) return;
        std::vector<uint8_t> buffer(kSessionMessageLimit);
        Received r{};
        while (session->receive(r, buffer) == SessionResult::ok)
            got.push_back({r.event, r.sender, r.player,
                           std::vector<uint8_t>(buffer.begin(), buffer.begin() + ptrdiff_t(r.size)),
                           r.event == SessionEvent::message && session->is_peer(r.sender)});
    }
    int32_t id() const { return session->local_id(); }
    uint16_t port() const { return provider.session_port(); }
    int count(SessionEvent e, int32_t player) const {
        return int(std::count_if(got.begin(), got.end(),
                                 [&](const Got& g) { return g.event == e && g.player == player; }));
    }
    std::vector<std::vector<uint8_t>> messages_from(int32_t sender) const {
        std::vector<std::vector<uint8_t>> out;
        for (const Got& g : got)
            if (g.event == SessionEvent::message && g.sender == sender) out.push_back(g.bytes);
        return out;
    }
};

using Machines = std::vector<Machine*>;

void pump_all(const Machines& machines) {
    for (Machine* m : machines)
        m->pump();
}

// Pumps until the condition holds; waits a millisecond a round so loopback can carry the bytes.
bool until(const Machines& machines, const std::function<bool()>& done) {
    for (int round = 0; round < kRounds; ++round) {
        pump_all(machines);
        if (done()) return true;
        usleep(1000);
    }
    return false;
}

// Steps the settable clock in seconds while every machine is pumped.
void run_seconds(const Machines& machines, int seconds) {
    for (int s = 0; s < seconds; ++s) {
        fake_clock_advance(1000);
        for (int i = 0; i < 3; ++i) {
            pump_all(machines);
            usleep(200);
        }
    }
}

SessionDescription named(const char* name, int32_t limit = kSessionPlayerLimit) {
    SessionDescription d;
    for (const char* c = name; *c; ++c)
        d.name.push_back(char16_t(*c));
    d.player_limit = limit;
    return d;
}

class SocketSessionTest : public ::testing::Test {
protected:
    void SetUp() override { fake_clock_enable(100'000); }
    void TearDown() override { fake_clock_disable(); }

    void host(Machine& m, const SessionDescription& d = named("Vardelmont-ann")) {
        SessionResult r{};
        m.session = m.provider.host({}, d, r);
        ASSERT_EQ(r, SessionResult::ok);
        ASSERT_NE(m.port(), 0);
    }

    // The listings a looker sees at the address, once the host answered (or the limit ran out).
    std::vector<SessionListing> look(Machine& looker, const SessionAddress& where,
                                     const Machines& hosts, size_t expected = 1) {
        // A name is looked up first: the request goes out once it is known.
        const SessionResult asked = looker.provider.enumerate(where);
        EXPECT_TRUE(asked == SessionResult::ok || asked == SessionResult::pending);
        std::vector<SessionListing> found;
        Machines all = hosts;
        until(all, [&] {
            found = looker.provider.listings();
            return found.size() >= expected;
        });
        return found;
    }

    // Joins the host's session by its address and waits until the joiner has its id.
    void join(Machine& joiner, Machine& host_machine, Machines everyone) {
        SessionResult r{};
        joiner.session =
            joiner.provider.join_at(kLoopback, host_machine.port(), instance_of(host_machine), r);
        ASSERT_EQ(r, SessionResult::pending);
        everyone.push_back(&joiner);
        ASSERT_TRUE(
            until(everyone, [&] { return joiner.session->state() != SessionState::connecting; }));
        ASSERT_EQ(joiner.session->state(), SessionState::open);
        // Every player connected to every other: each knows the joiner.
        ASSERT_TRUE(until(everyone, [&] {
            for (Machine* m : everyone)
                for (Machine* other : everyone)
                    if (m != other && !m->session->is_peer(other->id())) return false;
            return true;
        }));
    }

    Guid instance_of(Machine& host_machine) {
        Machine looker;
        auto found = look(looker, {"127.0.0.1", host_machine.port()}, {&host_machine});
        if (found.empty()) return Guid{};
        return found[0].instance;
    }
};

TEST_F(SocketSessionTest, SessionsAreFoundByAddressAndByBroadcast) {
    Machine h;
    host(h);
    Machine looker;
    for (const char* address : {"127.0.0.1", "localhost", ""}) {
        SCOPED_TRACE(address);
        looker.provider.stop_enumeration();
        auto found = look(looker, {address, h.port()}, {&h});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, u"Vardelmont-ann");
        EXPECT_EQ(found[0].players, 1);
        EXPECT_EQ(found[0].player_limit, 8);
        EXPECT_EQ(found[0].ipv4, kLoopback);
        EXPECT_EQ(found[0].port, h.port());
    }
}

TEST_F(SocketSessionTest, HostingOnATakenPortFails) {
    Machine h, second;
    host(h);
    SessionResult r{};
    EXPECT_EQ(second.provider.host({"", h.port()}, named("second"), r), nullptr);
    EXPECT_EQ(r, SessionResult::failed);
    EXPECT_EQ(second.port(), 0);
    // The first is untouched and still answers.
    Machine looker;
    EXPECT_EQ(look(looker, {"127.0.0.1", h.port()}, {&h}).size(), 1u);
}

TEST_F(SocketSessionTest, ClosedAndFullSessionsAreNeitherListedNorJoinable) {
    Machine open_host, closed_host, full_host, first;
    host(open_host, named("open"));
    SessionDescription closed = named("closed");
    closed.joinable = false;
    host(closed_host, closed);
    host(full_host, named("full", 2));
    // Found while it still had room; it is full once this joiner is in.
    const Guid closed_instance = [&] {
        closed_host.session->describe(named("closed"));
        Guid g = instance_of(closed_host);
        closed_host.session->describe(closed);
        return g;
    }();
    const Guid full_instance = instance_of(full_host);
    join(first, full_host, {&full_host});

    struct Row {
        const char* what;
        Machine* host;
        Guid instance;
    };
    for (const Row& row :
         {Row{"closed", &closed_host, closed_instance}, Row{"full", &full_host, full_instance}}) {
        SCOPED_TRACE(row.what);
        // Asked together with an open session: the open one answers, this one never does.
        Machine looker;
        looker.provider.enumerate({"127.0.0.1", row.host->port()});
        auto found = look(looker, {"127.0.0.1", open_host.port()}, {&open_host, row.host, &first});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, u"open");
        SessionResult r{};
        EXPECT_EQ(looker.provider.join(row.instance, r), nullptr);
        EXPECT_EQ(r, SessionResult::no_session);
        // By its address, it refuses.
        Machine joiner;
        joiner.session = joiner.provider.join_at(kLoopback, row.host->port(), row.instance, r);
        ASSERT_TRUE(until({row.host, &first, &joiner},
                          [&] { return joiner.session->state() != SessionState::connecting; }));
        EXPECT_EQ(joiner.session->state(), SessionState::failed);
        // The id it would have had was never handed out.
        EXPECT_FALSE(row.host->session->is_peer(row.host == &closed_host ? 2 : 3));
    }
    EXPECT_EQ(full_host.count(SessionEvent::player_gone, 3), 0);
}

TEST_F(SocketSessionTest, JoinersGetUniqueIdsAndKnowEachOther) {
    Machine h, a, b, c;
    host(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    join(c, h, {&h, &a, &b});
    std::vector<int32_t> ids = {h.id(), a.id(), b.id(), c.id()};
    for (int32_t id : ids) {
        EXPECT_NE(id, 0);
        EXPECT_NE(id, -1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1);
    }
    for (Machine* m : {&h, &a, &b, &c})
        EXPECT_EQ(m->session->host_id(), h.id());
}

TEST_F(SocketSessionTest, GuaranteedMessagesArriveInOrderAndWhole) {
    Machine h, a, b;
    host(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    // From the smallest to the largest a message may be, with distinct bytes in each.
    std::vector<std::vector<uint8_t>> sent;
    for (size_t size : {size_t(1), size_t(5), size_t(200), size_t(65'536), size_t(153'901),
                        kSessionMessageLimit, size_t(3)}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + sent.size());
        sent.push_back(bytes);
        ASSERT_EQ(a.session->send(0, bytes, Delivery::guaranteed), SessionResult::ok);
    }
    const std::vector<uint8_t> to_b_only = {42};
    ASSERT_EQ(h.session->send(b.id(), to_b_only, Delivery::plain), SessionResult::ok);
    ASSERT_TRUE(until({&h, &a, &b}, [&] {
        return h.messages_from(a.id()).size() == sent.size() &&
               b.messages_from(a.id()).size() == sent.size() && !b.messages_from(h.id()).empty();
    }));
    EXPECT_EQ(h.messages_from(a.id()), sent);
    EXPECT_EQ(b.messages_from(a.id()), sent);
    EXPECT_EQ(b.messages_from(h.id()), std::vector<std::vector<uint8_t>>{to_b_only});
    EXPECT_TRUE(a.messages_from(h.id()).empty());

    const std::vector<uint8_t> too_large(kSessionMessageLimit + 1);
    EXPECT_EQ(a.session->send(0, too_large, Delivery::guaranteed), SessionResult::too_large);
    EXPECT_EQ(a.session->send(12345, to_b_only, Delivery::guaranteed),
              SessionResult::no_such_player);
    EXPECT_TRUE(h.session->is_peer(a.id()));
}

TEST_F(SocketSessionTest, MessagesSentWhileJoiningGoOutOnceJoined) {
    Machine h, a, b;
    host(h);
    join(a, h, {&h});
    SessionResult r{};
    b.session = b.provider.join_at(kLoopback, h.port(), instance_of(h), r);
    ASSERT_EQ(b.session->state(), SessionState::connecting);
    const std::vector<uint8_t> hello = {1, 2, 3};
    EXPECT_EQ(b.session->send(0, hello, Delivery::guaranteed), SessionResult::ok);
    EXPECT_EQ(b.session->send(h.id(), hello, Delivery::guaranteed), SessionResult::no_such_player);
    ASSERT_TRUE(until({&h, &a, &b}, [&] {
        return b.session->state() == SessionState::open && h.messages_from(b.id()).size() == 1 &&
               a.messages_from(b.id()).size() == 1;
    }));
}

TEST_F(SocketSessionTest, APeerThatStopsSendingIsGoneOnlyAfterTheKeepalive) {
    Machine h, a, frozen;
    host(h);
    join(a, h, {&h});
    join(frozen, h, {&h, &a});
    // The frozen machine is never pumped again: it sends nothing, not even keepalives.
    run_seconds({&h, &a}, 61);
    EXPECT_EQ(h.count(SessionEvent::player_gone, frozen.id()), 0);
    EXPECT_EQ(a.count(SessionEvent::player_gone, frozen.id()), 0);
    // The live ones keep each other alive the whole time.
    run_seconds({&h, &a}, int(kConnectionSilenceMs / 1000) - 61 + 1);
    EXPECT_EQ(h.count(SessionEvent::player_gone, frozen.id()), 1);
    EXPECT_EQ(a.count(SessionEvent::player_gone, frozen.id()), 1);
    EXPECT_EQ(h.count(SessionEvent::player_gone, a.id()), 0);
    EXPECT_EQ(a.count(SessionEvent::player_gone, h.id()), 0);
}

// A real clock moves on while a machine works, so a link is often heard after the pump last read
// the clock: such a link is fresh, not silent since the clock last wrapped. The game's long
// frames (a map load at the start) made this a joiner dropped by the host as the game began.
TEST_F(SocketSessionTest, ALinkHeardAfterThePumpReadTheClockIsNotSilent) {
    Machine h, a;
    host(h);
    join(a, h, {&h});
    fake_clock_step_per_read(7);
    for (uint8_t k = 1; k <= 20; ++k) {
        const std::vector<uint8_t> ping = {k};
        ASSERT_EQ(a.session->send(0, ping, Delivery::guaranteed), SessionResult::ok);
        ASSERT_EQ(h.session->send(0, ping, Delivery::guaranteed), SessionResult::ok);
        ASSERT_TRUE(until({&h, &a}, [&] {
            return h.messages_from(a.id()).size() == k && a.messages_from(h.id()).size() == k;
        }));
    }
    fake_clock_step_per_read(0);
    EXPECT_TRUE(h.session->is_peer(a.id()));
    EXPECT_TRUE(a.session->is_peer(h.id()));
    EXPECT_EQ(h.count(SessionEvent::player_gone, a.id()), 0);
    EXPECT_EQ(a.count(SessionEvent::player_gone, h.id()), 0);
}

TEST_F(SocketSessionTest, AJoinerThatLeavesIsReportedOnceToEverySurvivor) {
    Machine h, a, b, c;
    host(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    join(c, h, {&h, &a, &b});
    const int32_t gone = b.id();
    // What it sent before leaving arrives before its leave.
    const std::vector<uint8_t> last = {9, 9};
    b.session->send(0, last, Delivery::guaranteed);
    b.pump();
    b.session->close();
    ASSERT_TRUE(until({&h, &a, &c}, [&] {
        return h.count(SessionEvent::player_gone, gone) &&
               a.count(SessionEvent::player_gone, gone) && c.count(SessionEvent::player_gone, gone);
    }));
    run_seconds({&h, &a, &c}, 30);
    for (Machine* m : {&h, &a, &c}) {
        EXPECT_EQ(m->count(SessionEvent::player_gone, gone), 1);
        EXPECT_FALSE(m->session->is_peer(gone));
        EXPECT_EQ(m->messages_from(gone), std::vector<std::vector<uint8_t>>{last});
        EXPECT_EQ(m->session->host_id(), h.id());
    }
    EXPECT_EQ(b.session->send(0, last, Delivery::guaranteed), SessionResult::not_open);
}

// A survivor that reads the leaver's last message only after its session saw his connection
// close still takes it from a known peer, as a survivor that read it earlier did.
TEST_F(SocketSessionTest, ALeaversLastMessageIsFromAPeerUntilHisLeaveIsTaken) {
    Machine h, a, b;
    host(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    const int32_t gone = b.id();
    const std::vector<uint8_t> last = {7, 7, 7};
    b.session->send(0, last, Delivery::guaranteed);
    b.pump();
    b.session->close();
    // The host reads as it goes; the joiner's session only moves the bytes until the host has
    // seen the leave, and a while after, so that the close is in before anything is taken.
    ASSERT_TRUE(until({&h}, [&] {
        a.session->pump();
        return h.count(SessionEvent::player_gone, gone) == 1;
    }));
    for (int i = 0; i < 50; ++i) {
        a.session->pump();
        usleep(1000);
    }
    a.pump();
    for (Machine* m : {&h, &a}) {
        const auto from_gone = std::find_if(m->got.begin(), m->got.end(),
                                            [&](const Got& g) { return g.sender == gone; });
        ASSERT_NE(from_gone, m->got.end());
        EXPECT_EQ(from_gone->bytes, last);
        EXPECT_TRUE(from_gone->sender_known);
        EXPECT_EQ(m->count(SessionEvent::player_gone, gone), 1);
        EXPECT_FALSE(m->session->is_peer(gone));
    }
}

TEST_F(SocketSessionTest, WhenTheHostLeavesTheLowestIdHostsAndIsKnownToAll) {
    Machine h, a, b, c;
    host(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    join(c, h, {&h, &a, &b});
    const int32_t old_host = h.id();
    h.session->close();
    // The new host speaks as soon as it knows; the others must learn who it is first.
    const std::vector<uint8_t> first_word = {7};
    bool spoke = false;
    ASSERT_TRUE(until({&a, &b, &c}, [&] {
        if (!spoke && a.count(SessionEvent::became_host, a.id())) {
            a.session->send(0, first_word, Delivery::guaranteed);
            spoke = true;
        }
        return spoke && b.messages_from(a.id()).size() == 1 && c.messages_from(a.id()).size() == 1;
    }));
    run_seconds({&a, &b, &c}, 5);
    EXPECT_EQ(a.count(SessionEvent::became_host, a.id()), 1);
    for (Machine* m : {&b, &c}) {
        EXPECT_EQ(m->count(SessionEvent::became_host, m->id()), 0);
        EXPECT_EQ(m->count(SessionEvent::host_is, a.id()), 1);
        EXPECT_EQ(m->session->host_id(), a.id());
        const auto told = std::find_if(m->got.begin(), m->got.end(), [&](const Got& g) {
            return g.event == SessionEvent::host_is;
        });
        const auto word = std::find_if(m->got.begin(), m->got.end(), [&](const Got& g) {
            return g.event == SessionEvent::message && g.sender == a.id();
        });
        EXPECT_LT(told - m->got.begin(), word - m->got.begin());
    }
    for (Machine* m : {&a, &b, &c})
        EXPECT_EQ(m->count(SessionEvent::player_gone, old_host), 1);
    // It answers the lookers now, and takes joiners with fresh ids.
    Machine looker, d;
    auto found = look(looker, {"127.0.0.1", a.port()}, {&a, &b, &c});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].players, 3);
    EXPECT_EQ(found[0].name, u"Vardelmont-ann");
    join(d, a, {&a, &b, &c});
    for (Machine* m : {&a, &b, &c})
        EXPECT_NE(d.id(), m->id());
    EXPECT_EQ(d.session->host_id(), a.id());
}

TEST_F(SocketSessionTest, ANewHostNeverHandsOutAnIdAgain) {
    Machine h, a, b, c;
    host(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    const int32_t gone = b.id();
    b.session->close();
    ASSERT_TRUE(until({&h, &a}, [&] { return a.count(SessionEvent::player_gone, gone) == 1; }));
    h.session->close();
    ASSERT_TRUE(until({&a}, [&] { return a.count(SessionEvent::became_host, a.id()) == 1; }));
    join(c, a, {&a});
    EXPECT_GT(c.id(), gone);
}

TEST_F(SocketSessionTest, ANewHostKeepsASessionClosedToJoiners) {
    Machine h, a, b;
    host(h);
    const Guid instance = instance_of(h);
    join(a, h, {&h});
    join(b, h, {&h, &a});
    SessionDescription closed = named("Vardelmont-ann");
    closed.joinable = false;
    ASSERT_EQ(h.session->describe(closed), SessionResult::ok);
    EXPECT_EQ(a.session->describe(named("mine")), SessionResult::failed);  // only the host
    // What the host said reaches the others before it leaves.
    const std::vector<uint8_t> word = {1};
    h.session->send(0, word, Delivery::guaranteed);
    ASSERT_TRUE(until({&h, &a, &b}, [&] {
        return a.messages_from(h.id()).size() == 1 && b.messages_from(h.id()).size() == 1;
    }));
    h.session->close();
    ASSERT_TRUE(until({&a, &b}, [&] { return b.session->host_id() == a.id(); }));
    {
        // Asked beside an open session, so that its silence is not for want of time.
        Machine looker, other;
        host(other, named("other"));
        looker.provider.enumerate({"127.0.0.1", a.port()});
        auto found = look(looker, {"127.0.0.1", other.port()}, {&a, &b, &other});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, u"other");
        Machine c;
        SessionResult r{};
        c.session = c.provider.join_at(kLoopback, a.port(), instance, r);
        ASSERT_TRUE(
            until({&a, &b, &c}, [&] { return c.session->state() != SessionState::connecting; }));
        EXPECT_EQ(c.session->state(), SessionState::failed);
    }
    ASSERT_EQ(a.session->describe(named("Vardelmont-ann")), SessionResult::ok);
    Machine looker;
    auto found = look(looker, {"127.0.0.1", a.port()}, {&a, &b});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, u"Vardelmont-ann");
}

// A connection of the test's own to a machine, to say what no honest player says.
struct RawConnection {
    int fd = -1;
    explicit RawConnection(uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        a.sin_port = htons(port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawConnection() {
        if (fd >= 0) ::close(fd);
    }
    void write(const std::vector<uint8_t>& bytes) const {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // The far end closed it: end of stream or reset.
    bool closed() const {
        uint8_t b[256];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return false;
            const ssize_t n = recv(fd, b, sizeof b, MSG_DONTWAIT);
            if (n <= 0) return true;
        }
    }
};

std::vector<uint8_t> frame(uint8_t kind, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    wire::append_frame(out, kind, payload);
    return out;
}

TEST_F(SocketSessionTest, HostileFramesCloseTheirConnectionAndHarmNoOne) {
    Machine h, a;
    host(h);
    const Guid instance = instance_of(h);
    join(a, h, {&h});
    const wire::Join honest{kApplicationGuid, wire::kProtocolVersion, instance, 5000};
    wire::Join other_program = honest;
    other_program.application[0] ^= 1;
    wire::Join other_version = honest;
    other_version.version = 2;
    const std::vector<uint8_t> oversize = {0xFF, 0xFF, 0x02, 0x00, wire::FRAME_MESSAGE};
    std::vector<uint8_t> just_over(4);
    const uint32_t over = uint32_t(kSessionMessageLimit + 2);
    for (int i = 0; i < 4; ++i)
        just_over[size_t(i)] = uint8_t(over >> (8 * i));
    just_over.push_back(wire::FRAME_MESSAGE);

    struct Row {
        const char* what;
        bool to_joiner;  // said to the joiner's port rather than the host's
        std::vector<uint8_t> bytes;
        int seconds;  // of silence before the machine closes it
    };
    const std::vector<Row> rows = {
        {"oversize length", false, oversize, 0},
        {"one byte over the limit", false, just_over, 0},
        {"empty frame", false, {0, 0, 0, 0}, 0},
        {"unknown kind", false, frame(99, {}), 0},
        {"message before saying who it is", false, frame(wire::FRAME_MESSAGE, {1}), 0},
        {"another program's join", false, frame(wire::FRAME_JOIN, wire::write_join(other_program)),
         0},
        {"another version's join", false, frame(wire::FRAME_JOIN, wire::write_join(other_version)),
         0},
        {"short join", false, frame(wire::FRAME_JOIN, {1, 2, 3}), 0},
        {"join sent to a joiner", true, frame(wire::FRAME_JOIN, wire::write_join(honest)), 0},
        {"forged sender: the connected joiner's id", false,
         frame(wire::FRAME_MESH, wire::write_mesh({honest, a.id()})), 0},
        {"forged sender: the host's id, to the joiner", true,
         frame(wire::FRAME_MESH, wire::write_mesh({honest, h.id()})), 0},
        {"mesh id the host never announced", true,
         frame(wire::FRAME_MESH, wire::write_mesh({honest, 77})), 11},
        {"silent pending connection", false, {}, 11},
        {"welcome from a stranger", true, frame(wire::FRAME_WELCOME, {1, 0, 0, 0, 1, 0, 0, 0, 0}),
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RawConnection raw(row.to_joiner ? a.port() : h.port());
        ASSERT_GE(raw.fd, 0);
        if (!row.bytes.empty()) raw.write(row.bytes);
        if (row.seconds > 0) {
            run_seconds({&h, &a}, row.seconds - 2);
            EXPECT_FALSE(raw.closed());
            run_seconds({&h, &a}, 2);
        }
        EXPECT_TRUE(until({&h, &a}, [&] { return raw.closed(); }));
        // Nothing reached the session's user, and the honest pair still talks.
        const size_t before = a.messages_from(h.id()).size();
        h.session->send(a.id(), std::vector<uint8_t>{5}, Delivery::guaranteed);
        EXPECT_TRUE(until({&h, &a}, [&] { return a.messages_from(h.id()).size() == before + 1; }));
        for (Machine* m : {&h, &a})
            for (const Got& g : m->got)
                EXPECT_EQ(g.event, SessionEvent::message);
        EXPECT_EQ(h.session->host_id(), h.id());
        EXPECT_TRUE(h.session->is_peer(a.id()));
    }
}

TEST_F(SocketSessionTest, SurplusPendingConnectionsAreClosedAtOnce) {
    Machine h;
    host(h);
    std::vector<std::unique_ptr<RawConnection>> raws;
    for (size_t i = 0; i <= kMaxPendingConnections; ++i)
        raws.push_back(std::make_unique<RawConnection>(h.port()));
    ASSERT_TRUE(until({&h}, [&] { return raws.back()->closed(); }));
    for (size_t i = 0; i < kMaxPendingConnections; ++i)
        EXPECT_FALSE(raws[i]->closed());
}

// A host of the test's own that answers a join with the welcome a row gives.
TEST_F(SocketSessionTest, ABadWelcomeFailsTheJoin) {
    struct Row {
        const char* what;
        wire::Welcome welcome;
    };
    const std::vector<Row> rows = {
        {"id 0", {0, 1, {}}},
        {"id -1", {-1, 1, {}}},
        {"host id 0", {2, 0, {}}},
        {"the host's own id", {1, 1, {}}},
        {"a peer with the joiner's id", {2, 1, {{2, kLoopback, 4000}}}},
        {"a peer without a port", {2, 1, {{3, kLoopback, 0}}}},
        {"more players than a session holds",
         {2, 1, {{3, 1, 1}, {4, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, 1, 1}, {8, 1, 1}, {9, 1, 1}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(kLoopback);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        socklen_t size = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
        Machine joiner;
        SessionResult r{};
        joiner.session = joiner.provider.join_at(kLoopback, ntohs(a.sin_port), Guid{}, r);
        int fd = -1;
        ASSERT_TRUE(until({&joiner}, [&] {
            pollfd p{listener, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) fd = accept(listener, nullptr, nullptr);
            return fd >= 0;
        }));
        const std::vector<uint8_t> bytes =
            frame(wire::FRAME_WELCOME, wire::write_welcome(row.welcome));
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
        EXPECT_TRUE(
            until({&joiner}, [&] { return joiner.session->state() == SessionState::failed; }));
        EXPECT_EQ(joiner.session->local_id(), 0);
        ::close(fd);
        ::close(listener);
    }
}

TEST_F(SocketSessionTest, AJoinWithNoAnswerFails) {
    // A port held by a socket that does not listen: the refused connection fails the join.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
    Machine joiner;
    SessionResult r{};
    joiner.session = joiner.provider.join_at(kLoopback, ntohs(a.sin_port), Guid{}, r);
    ASSERT_NE(joiner.session, nullptr);
    EXPECT_TRUE(until({&joiner}, [&] { return joiner.session->state() == SessionState::failed; }));
    // Listening, it takes the connection and never answers: the join gives up after a while.
    ASSERT_EQ(listen(listener, 1), 0);
    Machine waiting;
    waiting.session = waiting.provider.join_at(kLoopback, ntohs(a.sin_port), Guid{}, r);
    run_seconds({&waiting}, int(kJoinTimeoutMs / 1000) - 1);
    EXPECT_EQ(waiting.session->state(), SessionState::connecting);
    run_seconds({&waiting}, 1);
    EXPECT_EQ(waiting.session->state(), SessionState::failed);
    ::close(listener);
}

// A stand-in host on a UDP port of the test's own that answers a looker with the datagrams a
// row gives: nothing malformed is listed, and no more than the list holds.
TEST_F(SocketSessionTest, HostileRepliesAreNotListed) {
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    ASSERT_EQ(bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    getsockname(udp, reinterpret_cast<sockaddr*>(&a), &size);
    Machine looker;
    ASSERT_EQ(looker.provider.enumerate({"127.0.0.1", ntohs(a.sin_port)}), SessionResult::ok);
    uint8_t request[wire::kRequestBytes + 1];
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    ssize_t n = -1;
    ASSERT_TRUE(until({}, [&] {
        n = recvfrom(udp, request, sizeof request, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                     &from_size);
        return n >= 0;
    }));
    ASSERT_TRUE(wire::read_request({request, size_t(n)}));

    auto reply = [](uint8_t tag, const std::u16string& name) {
        wire::Reply r;
        r.instance[0] = tag;
        r.port = 4000;
        r.players = 2;
        r.player_limit = 8;
        r.joinable = true;
        r.name = name;
        return wire::write_reply(r);
    };
    auto send_to_looker = [&](const std::vector<uint8_t>& bytes) {
        sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), from_size);
    };
    std::vector<uint8_t> unterminated = reply(1, std::u16string(255, u'x'));
    unterminated[unterminated.size() - 2] = 'y';
    std::vector<uint8_t> full = reply(2, u"full");
    full[wire::kDatagramHeaderBytes + 18] = 8;  // players = limit
    std::vector<uint8_t> closed = reply(3, u"closed");
    closed[wire::kDatagramHeaderBytes + 20] = 0;
    std::vector<uint8_t> foreign = reply(4, u"foreign");
    foreign[8] ^= 1;
    std::vector<uint8_t> short_one = reply(5, u"short");
    short_one.pop_back();
    for (const auto& bad : {unterminated, full, closed, foreign, short_one})
        send_to_looker(bad);
    // The longest name a session may carry is kept whole; then more sessions than a list holds.
    send_to_looker(reply(100, std::u16string(255, u'n')));
    for (uint8_t tag = 101; tag < 101 + 60; ++tag)
        send_to_looker(reply(tag, u"many"));
    std::vector<SessionListing> found;
    ASSERT_TRUE(until({}, [&] {
        found = looker.provider.listings();
        return found.size() == kMaxListedSessions;
    }));
    found = looker.provider.listings();
    EXPECT_EQ(found.size(), kMaxListedSessions);
    EXPECT_EQ(found[0].instance[0], 100);
    EXPECT_EQ(found[0].name, std::u16string(255, u'n'));
    EXPECT_EQ(found[0].ipv4, kLoopback);
    for (const SessionListing& l : found)
        EXPECT_GE(l.instance[0], 100);
    // A session that stops answering leaves the list.
    fake_clock_advance(kListingLifetimeMs);
    EXPECT_TRUE(looker.provider.listings().empty());
    ::close(udp);
}

}  // namespace

}  // namespace session_socket_test
