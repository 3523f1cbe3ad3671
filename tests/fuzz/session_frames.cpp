// Fuzz target: the bytes a connection delivers, read as the sockets session reads them: frame
// after frame out of one stream, each payload through the reader of its kind. Whatever the
// bytes, no frame reaches past what arrived or above a message's size, and what a reader takes
// is what a writer gives back byte for byte, with every id usable and unique.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/session_wire.h"

namespace {

using namespace platform::wire;

void check(bool holds) {
    if (!holds) std::abort();
}

void read_payload(const Frame& frame) {
    const std::vector<uint8_t> bytes(frame.payload.begin(), frame.payload.end());
    switch (frame.kind) {
        case FRAME_JOIN: {
            Join j;
            if (read_join(frame.payload, j)) check(write_join(j) == bytes);
            break;
        }
        case FRAME_MESH: {
            Mesh m;
            if (read_mesh(frame.payload, m)) check(write_mesh(m) == bytes && valid_id(m.id));
            break;
        }
        case FRAME_PEER: {
            PeerEntry p;
            if (read_peer(frame.payload, p)) check(write_peer(p) == bytes && valid_id(p.id));
            break;
        }
        case FRAME_WELCOME: {
            Welcome w;
            if (!read_welcome(frame.payload, w)) break;
            check(write_welcome(w) == bytes);
            check(w.peers.size() + 2 <= size_t(platform::kSessionPlayerLimit));
            check(valid_id(w.your_id) && valid_id(w.host_id) && w.your_id != w.host_id);
            for (const PeerEntry& p : w.peers)
                check(valid_id(p.id) && p.id != w.your_id && p.id != w.host_id && p.port != 0);
            break;
        }
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> rest(data, size);
    for (;;) {
        Frame frame;
        const FrameStatus status = next_frame(rest, frame);
        if (status != FrameStatus::frame) break;
        check(frame.consumed == kFrameHeaderBytes + frame.payload.size());
        check(frame.consumed <= rest.size());
        check(frame.payload.size() <= kFramePayloadLimit);
        check(frame.kind >= FRAME_JOIN && frame.kind <= FRAME_KEEPALIVE);
        read_payload(frame);
        rest = rest.subspan(frame.consumed);
    }
    return 0;
}
