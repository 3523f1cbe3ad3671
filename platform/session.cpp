/*
 * Maps each session result code to a short fixed English phrase through a stateless lookup.
 */
#include "platform/session.h"

namespace platform {

// The text is a string literal, so callers may keep the pointer and must not free it.
const char* session_result_text(SessionResult result) {
    switch (result) {
        case SessionResult::ok:
            return "ok";
        case SessionResult::pending:
            return "pending";
        case SessionResult::no_messages:
            return "no messages";
        case SessionResult::not_open:
            return "session not open";
        case SessionResult::no_such_player:
            return "no such player";
        case SessionResult::too_large:
            return "message too large";
        case SessionResult::failed:
            return "session failed";
        case SessionResult::refused:
            return "session refused the join";
        case SessionResult::no_session:
            return "no such session";
    }
    // Reached only by a value that matches no enumerator, such as 9 cast to the enum, whose last
    // value is 8.
    return "unknown session result";
}

}  // namespace platform
