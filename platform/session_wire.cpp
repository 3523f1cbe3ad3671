/*
 * Turns a session's datagrams and TCP frames into bytes and back. Writer appends fields low byte
 * first and Reader takes them in the same order, so the read and write functions for one layout
 * must change together. The payload and reply readers run through their fields, let Reader
 * remember any shortage, and fill their out argument just before returning true, so a refused
 * input leaves it untouched. On a stream, append_frame puts length and kind before a payload, and
 * next_frame finds them again at the front of the buffered bytes.
 */
#include "platform/session_wire.h"

#include <algorithm>
#include <cstring>

namespace platform::wire {

namespace {

// Little-endian fields, written and read in order.
struct Writer {
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void guid(const Guid& g) { bytes.insert(bytes.end(), g.begin(), g.end()); }
};

// Reads fields from a borrowed span. A read that does not fit gives zero, leaves the position
// alone and clears ok, which nothing sets again, so a caller can read a whole layout and test once
// at the end. The position never passes the end, which keeps the subtraction in has from wrapping.
struct Reader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool ok = true;

    bool has(size_t n) {
        if (bytes.size() - at < n) ok = false;
        return ok;
    }
    uint8_t u8() { return has(1) ? bytes[at++] : 0; }
    uint16_t u16() {
        // The low byte needs its own statement, because the two operands of | may be evaluated in
        // either order. Bytes 34 12 give 0x1234.
        const uint16_t lo = u8();
        return uint16_t(lo | uint16_t(u8()) << 8);
    }
    uint32_t u32() {
        const uint32_t lo = u16();
        return lo | uint32_t(u16()) << 16;
    }
    Guid guid() {
        Guid g{};
        if (has(g.size())) {
            std::memcpy(g.data(), bytes.data() + at, g.size());
            at += g.size();
        }
        return g;
    }
    // The whole payload read, nothing left over.
    bool done() const { return ok && at == bytes.size(); }
};

// The fields take 4 + 1 + 1 + 2 + 16 = 24 bytes, which must stay equal to kDatagramHeaderBytes,
// since the reply and request lengths are built on it.
void write_header(Writer& w, uint8_t kind) {
    w.u32(kDatagramMagic);
    w.u8(kind);
    w.u8(0);
    w.u16(kProtocolVersion);
    w.guid(kApplicationGuid);
}

bool read_header(Reader& r, uint8_t kind) {
    // The && chain reads in wire order and stops at the first mismatch, so after a false the
    // reader stands partway through the header.
    const bool ours =
        r.u32() == kDatagramMagic && r.u8() == kind && r.u8() == 0 && r.u16() == kProtocolVersion;
    return ours && r.guid() == kApplicationGuid && r.ok;
}

void write_join_fields(Writer& w, const Join& join) {
    w.guid(join.application);
    w.u16(join.version);
    w.guid(join.instance);
    w.u16(join.listen_port);
}

void write_peer_fields(Writer& w, const PeerEntry& p) {
    w.u32(uint32_t(p.id));
    w.u32(p.ipv4);
    w.u16(p.port);
}

PeerEntry read_peer_fields(Reader& r) {
    PeerEntry p;
    p.id = int32_t(r.u32());
    p.ipv4 = r.u32();
    p.port = r.u16();
    return p;
}

Join read_join_fields(Reader& r) {
    Join j;
    j.application = r.guid();
    j.version = r.u16();
    j.instance = r.guid();
    j.listen_port = r.u16();
    return j;
}

}  // namespace

std::vector<uint8_t> write_request() {
    Writer w;
    write_header(w, DATAGRAM_REQUEST);
    // Growing the buffer fills everything after the header with zeros.
    w.bytes.resize(kRequestBytes, 0);
    return w.bytes;
}

std::vector<uint8_t> write_reply(const Reply& reply) {
    Writer w;
    write_header(w, DATAGRAM_REPLY);
    w.guid(reply.instance);
    w.u16(reply.port);
    // Counts are limited before they are narrowed to a byte: 300 players go out as 255, not as 44.
    w.u8(uint8_t(std::clamp(reply.players, 0, 255)));
    w.u8(uint8_t(std::clamp(reply.player_limit, 0, 255)));
    w.u8(reply.joinable ? 1 : 0);
    w.u8(0);
    w.u16(0);
    // At most kSessionNameUnits - 1 units of the name are sent, so the field's last unit is zero
    // even for a longer name, as read_reply requires.
    const size_t units = std::min(reply.name.size(), kSessionNameUnits - 1);
    for (size_t i = 0; i < kSessionNameUnits; ++i)
        w.u16(i < units ? uint16_t(reply.name[i]) : 0);
    return w.bytes;
}

// Length and header decide; the bytes after the header are not looked at.
bool read_request(std::span<const uint8_t> datagram) {
    Reader r{datagram};
    return datagram.size() == kRequestBytes && read_header(r, DATAGRAM_REQUEST);
}

bool read_reply(std::span<const uint8_t> datagram, Reply& out) {
    if (datagram.size() != kReplyBytes) return false;
    Reader r{datagram};
    if (!read_header(r, DATAGRAM_REPLY)) return false;
    Reply reply;
    reply.instance = r.guid();
    reply.port = r.u16();
    reply.players = r.u8();
    reply.player_limit = r.u8();
    const uint8_t joinable = r.u8();
    // The three filler bytes are read just to move on to the name; their values do not matter.
    r.u8();
    r.u16();
    if (reply.port == 0 || joinable > 1 || reply.player_limit < 1 ||
        reply.player_limit > kSessionPlayerLimit || reply.players < 1 ||
        reply.players > reply.player_limit)
        return false;
    reply.joinable = joinable == 1;
    // The name is kept only up to its terminator, which must lie within the field.
    bool terminated = false;
    // The loop goes on past the terminator so that the reader reaches the end of the field;
    // stopping early would make done fail.
    for (size_t i = 0; i < kSessionNameUnits; ++i) {
        const char16_t unit = char16_t(r.u16());
        if (unit == 0) terminated = true;
        if (!terminated) reply.name.push_back(unit);
    }
    if (!terminated || !r.done()) return false;
    out = std::move(reply);
    return true;
}

// The length counts the kind byte plus the payload: a length of 3 means one kind byte and two
// payload bytes, and consumed is 7. The payload is a view into buffered, so it has to be used
// before those bytes are dropped or moved.
FrameStatus next_frame(std::span<const uint8_t> buffered, Frame& out) {
    if (buffered.size() < 4) return FrameStatus::need_more;
    Reader r{buffered};
    const uint32_t length = r.u32();
    // Zero is tested first, since length - 1 would wrap. Testing the limit here refuses an
    // oversized frame before its payload is waited for.
    if (length == 0 || length - 1 > kFramePayloadLimit) return FrameStatus::broken;
    const uint8_t kind = r.u8();
    // With just four bytes buffered, kind reads as 0 because it has not arrived yet; the size test
    // keeps that from counting as an unknown kind.
    if (buffered.size() >= 5 && (kind < FRAME_JOIN || kind > FRAME_KEEPALIVE))
        return FrameStatus::broken;
    if (buffered.size() - 4 < length) return FrameStatus::need_more;
    out.kind = kind;
    out.payload = buffered.subspan(kFrameHeaderBytes, length - 1);
    out.consumed = 4 + size_t(length);
    return FrameStatus::frame;
}

void append_frame(std::vector<uint8_t>& out, uint8_t kind, std::span<const uint8_t> payload) {
    const uint32_t length = uint32_t(payload.size() + 1);
    const uint8_t header[kFrameHeaderBytes] = {uint8_t(length), uint8_t(length >> 8),
                                               uint8_t(length >> 16), uint8_t(length >> 24), kind};
    out.insert(out.end(), header, header + kFrameHeaderBytes);
    out.insert(out.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> write_join(const Join& join) {
    Writer w;
    write_join_fields(w, join);
    return w.bytes;
}

std::vector<uint8_t> write_mesh(const Mesh& mesh) {
    Writer w;
    write_join_fields(w, mesh.join);
    w.u32(uint32_t(mesh.id));
    return w.bytes;
}

std::vector<uint8_t> write_welcome(const Welcome& welcome) {
    Writer w;
    w.u32(uint32_t(welcome.your_id));
    w.u32(uint32_t(welcome.host_id));
    w.u8(uint8_t(welcome.peers.size()));
    for (const PeerEntry& p : welcome.peers)
        write_peer_fields(w, p);
    return w.bytes;
}

std::vector<uint8_t> write_peer(const PeerEntry& peer) {
    Writer w;
    write_peer_fields(w, peer);
    return w.bytes;
}

// Checks the layout alone; join_is_ours tells whether the application and version match.
bool read_join(std::span<const uint8_t> payload, Join& out) {
    Reader r{payload};
    Join j = read_join_fields(r);
    if (!r.done()) return false;
    out = j;
    return true;
}

bool read_mesh(std::span<const uint8_t> payload, Mesh& out) {
    Reader r{payload};
    Mesh m;
    m.join = read_join_fields(r);
    m.id = int32_t(r.u32());
    if (!r.done() || !valid_id(m.id)) return false;
    out = m;
    return true;
}

bool read_peer(std::span<const uint8_t> payload, PeerEntry& out) {
    Reader r{payload};
    const PeerEntry p = read_peer_fields(r);
    // A short payload leaves zeros in the fields, and done refuses it along with one that has
    // bytes left over.
    if (!r.done() || !valid_id(p.id) || p.port == 0) return false;
    out = p;
    return true;
}

bool read_welcome(std::span<const uint8_t> payload, Welcome& out) {
    Reader r{payload};
    Welcome w;
    w.your_id = int32_t(r.u32());
    w.host_id = int32_t(r.u32());
    const size_t count = r.u8();
    // The joiner and the host are not in the list but count towards the limit, hence the 2.
    // Checking before the loop bounds what is allocated.
    if (!r.ok || count + 2 > size_t(kSessionPlayerLimit)) return false;
    std::vector<int32_t> ids = {w.your_id, w.host_id};
    for (size_t i = 0; i < count; ++i) {
        const PeerEntry p = read_peer_fields(r);
        if (p.port == 0) return false;
        w.peers.push_back(p);
        ids.push_back(p.id);
    }
    if (!r.done()) return false;
    // Compares each id with those before it, so a peer that repeats the joiner's or the host's id
    // is refused as well.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!valid_id(ids[i])) return false;
        for (size_t j = 0; j < i; ++j)
            if (ids[i] == ids[j]) return false;
    }
    out = std::move(w);
    return true;
}

bool join_is_ours(const Join& join) {
    return join.application == kApplicationGuid && join.version == kProtocolVersion;
}

}  // namespace platform::wire
