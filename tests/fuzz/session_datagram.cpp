// Fuzz target: a datagram that reached a looker or a host, read as an enumeration reply and as
// a request. Whatever the bytes, a reply taken has sensible counts and a name shorter than the
// session name's room with no terminator inside it, and writing it back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/session_wire.h"

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::wire;
    const std::span<const uint8_t> datagram(data, size);
    if (read_request(datagram)) check(size == kRequestBytes);
    Reply reply;
    if (!read_reply(datagram, reply)) return 0;
    check(size == kReplyBytes);
    check(reply.name.size() < platform::kSessionNameUnits);
    for (char16_t unit : reply.name)
        check(unit != 0);
    check(reply.players >= 1 && reply.players <= reply.player_limit);
    check(reply.player_limit <= platform::kSessionPlayerLimit && reply.port != 0);
    Reply again;
    check(read_reply(write_reply(reply), again));
    check(again.name == reply.name && again.instance == reply.instance &&
          again.players == reply.players && again.joinable == reply.joinable);
    return 0;
}
