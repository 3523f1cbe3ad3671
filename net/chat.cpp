/*
 * Sends, receives and stores chat lines. A sender puts a code, a speaker, the recipients and, if
 * needed, a text into net_session and issues CHORE_CHAT; chore_chat packs them, and where the
 * chore is applied it checks them and adds the line to the ring if the local slot is a recipient.
 * The code selects the kind of line: 0 is typed text, a positive quick-line number is spoken by
 * the issuer, a negative one by a computer lord, and kChatNoticeCode is a notice without a sender.
 * These fields are shared, so they must be filled just before issuing.
 */
#include "net/chat.h"

#include <algorithm>
#include <cstring>

#include "engine/sound/fx_manager.h"
#include "engine/text/text_resources.h"
#include "net/chore_fields.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/players.h"

namespace {

// The text travels as 250 UTF-16 characters.
using WideChatText = std::array<char16_t, kChatTextBytes>;

constexpr std::array<const char*, kQuickChatLines> kQuickChatSpeech = {
    "insult1.wav",  "insult2.wav",  "insult3.wav",  "insult4.wav",  "insult5.wav",
    "insult6.wav",  "insult7.wav",  "insult8.wav",  "insult9.wav",  "insult10.wav",
    "insult11.wav", "insult12.wav", "insult13.wav", "insult14.wav", "insult15.wav",
    "insult16.wav", "insult17.wav", "insult18.wav", "insult19.wav", "insult20.wav",
};

// Cut to the field's room, always terminated.
void copy_text(ChatText& into, const char* text) {
    into.fill(0);
    if (!text) return;
    const size_t n = strnlen(text, into.size() - 1);
    std::memcpy(into.data(), text, n);
}

WideChatText widen(const ChatText& text) {
    // The loop stops one short, so the last character stays 0, which narrow() insists on. The cast
    // through uint8_t matters where char is signed: byte 0xE9 would otherwise widen to 0xFFE9 and
    // be refused on arrival.
    WideChatText wide{};
    for (size_t i = 0; i + 1 < wide.size() && text[i] != 0; ++i)
        wide[i] = char16_t(uint8_t(text[i]));
    return wide;
}

// The 8-bit text of a received line; false for one that fills its field without an end or holds
// a character no 8-bit text has, which no honest sender writes.
bool narrow(const WideChatText& wide, ChatText& text) {
    text.fill(0);
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == 0) return true;
        if (wide[i] > 0xFF) return false;
        text[i] = char(wide[i]);
    }
    return false;
}

bool valid_chat_code(int32_t code) {
    return code == 0 || code == kChatNoticeCode || (code >= 1 && code <= kQuickChatLines) ||
           (code <= -2 && code >= -(kQuickChatLines + 1));
}

// A lord's line names its speaker, a word the sender chooses: only the host speaks for the
// lords, or this machine itself (the skirmish lords' replies).
bool may_speak_for_lords() {
    const NetSession& n = net_session;
    return n.sender_id == n.local_player_id || n.net_mode == NET_MODE_SKIRMISH_SETUP ||
           n.sent_by_host();
}

// The words come from this machine's own text resources, so whatever text travelled with a quick
// line is overwritten here and not shown.
void say_quick_line(int32_t line, int32_t speaker) {
    NetSession& n = net_session;
    copy_text(n.chat_text, text_resources.get_text(kQuickChatTextGroup, line));
    fx_manager.play_speech_file(quick_chat_speech(line));
    n.add_chat_message(speaker, 0);
}

bool issue_chat(int32_t code, int32_t speaker = 0) {
    NetSession& n = net_session;
    n.chat_code = code;
    n.chore_args[0] = speaker;
    // The sender applies his own chore too, and chore_chat drops a line whose local recipient flag
    // is 0; without this he would not see what he wrote. The clamp keeps the index valid for a
    // local slot out of range.
    n.chat_recipients[size_t(std::clamp(n.local_slot, 0, kSlotCount - 1))] = 1;
    return n.issue_chore(CHORE_CHAT);
}

}  // namespace

void NetSession::add_chat_message(int32_t sender, int32_t recipient, const char* text) {
    if (sender < 0 || sender >= kSlotCount) sender = 0;
    if (recipient < 0 || recipient >= kSlotCount) recipient = 0;
    // The index moves before the write, so it rests on the newest line; from the last place it
    // wraps to 0.
    chat_ring_index = (std::clamp(chat_ring_index, 0, kChatRingSize - 1) + 1) % kChatRingSize;
    const size_t i = size_t(chat_ring_index);
    chat_entries[i] = {sender, platform::clock_ms(), 1, recipient};
    // The text may be chat_text itself: copied through a temporary.
    ChatText line{};
    copy_text(line, text ? text : chat_text.data());
    chat_ring_text[i] = line;
    copy_text(chat_ring_sender[i], sender == 0
                                       ? text_resources.get_text(kNetTextGroup, kProgramSenderText)
                                       : slot_names[size_t(sender)].data());
    copy_text(chat_ring_recipient[i], recipient == 0 ? "" : slot_names[size_t(recipient)].data());
    chat_scroll = 0;
}

// The ring holds copies of the names, so a rename has to rewrite them. Slot 0 is left out because
// there it means the program as sender, or no named recipient.
void NetSession::rename_chat_lines(int32_t slot) {
    if (slot < 1 || slot >= kSlotCount) return;
    const char* name = slot_names[size_t(slot)].data();
    for (size_t i = 0; i < chat_entries.size(); ++i) {
        if (chat_entries[i].sender == slot) copy_text(chat_ring_sender[i], name);
        if (chat_entries[i].recipient == slot) copy_text(chat_ring_recipient[i], name);
    }
}

void NetSession::clear_chat() {
    chat_text.fill(0);
    chat_ring_index = 0;
    chat_entries.fill({});
    for (auto* texts : {&chat_ring_text, &chat_ring_sender, &chat_ring_recipient})
        for (ChatText& t : *texts)
            t.fill(0);
    chat_scroll = 0;
}

void chore_chat() {
    NetSession& n = net_session;
    // The size is 4 bytes for the code, 500 for 250 two-byte characters, 4 for the speaker and the
    // remaining 36 for the recipient flags: 544. Changing a field means changing this sum.
    start_immediate_chore(kChatChoreBytes);
    // Incoming fields land in locals, so a refused or unaddressed line leaves the shared chat text
    // and recipients untouched.
    int32_t code = n.chat_code, speaker = n.chore_args[0];
    WideChatText wide = widen(n.chat_text);
    std::array<int32_t, kSlotCount> recipients = n.chat_recipients;
    immediate_field(&code, 4);
    immediate_field(wide.data(), int32_t(sizeof(wide)));
    immediate_field(recipients.data(), int32_t(sizeof(recipients)));
    immediate_field(&speaker, 4);
    if (n.chore_mode == CHORE_MODE_PACK) {
        n.chore_mode = CHORE_MODE_APPLY;
        return;
    }
    if (n.chore_mode != CHORE_MODE_APPLY) return;
    ChatText text{};
    if (!valid_chat_code(code) || !narrow(wide, text)) return void(refuse_bad_payload());
    const bool lord_line = code < 0;
    if (lord_line && (!n.is_computer_slot(speaker) || !may_speak_for_lords()))
        return void(refuse_not_owner());
    const int32_t issuer = n.issuer_slot;
    // Typed and quick lines show the issuer's name and need a real slot; a notice shows the
    // program's name, and a lord's line was checked by its speaker above.
    if (!lord_line && code != kChatNoticeCode && (issuer < 1 || issuer >= kSlotCount))
        return n.refuse_chore(ChoreRefusal::no_slot);
    // Every machine receives the message; only the recipients keep it.
    if (recipients[size_t(std::clamp(n.local_slot, 0, kSlotCount - 1))] == 0) return;
    // Set only after the checks, since add_chat_message takes its text from here when given none.
    n.chat_text = text;
    if (code == kChatNoticeCode) return n.add_chat_message(0, 0);
    if (lord_line) return say_quick_line(-code - 1, speaker);
    if (code > 0) return say_quick_line(code, issuer);
    n.add_chat_message(issuer, 0);
}

bool send_chat_line(int32_t n) {
    if (n < 1 || n > kQuickChatLines) return false;
    return issue_chat(n);
}

bool send_lord_chat_line(int32_t speaker_slot, int32_t n) {
    if (n < 1 || n > kQuickChatLines) return false;
    NetSession& s = net_session;
    s.chat_recipients.fill(1);
    s.chat_recipients[0] = 0;
    return issue_chat(-(n + 1), speaker_slot);
}

bool send_typed_chat(const char* text) {
    if (!chat_line_has_text(text)) return false;
    copy_text(net_session.chat_text, text);
    return issue_chat(0);
}

bool announce_to_others(const char* text) {
    std::array<int32_t, kSlotCount> others;
    others.fill(1);
    others[size_t(std::clamp(net_session.local_slot, 0, kSlotCount - 1))] = 0;
    return send_chat_notice(others, text);
}

// Does not go through issue_chat, which would add the local slot to the recipients and so show
// announce_to_others' notice on the sender's own screen.
bool send_chat_notice(const std::array<int32_t, kSlotCount>& recipients, const char* text) {
    NetSession& n = net_session;
    copy_text(n.chat_text, text ? text : "");
    n.chat_code = kChatNoticeCode;
    n.chore_args[0] = 0;
    n.chat_recipients = recipients;
    const bool sent = n.issue_chore(CHORE_CHAT);
    n.chat_text.fill(0);
    select_all_chat_recipients();
    return sent;
}

void select_all_chat_recipients() {
    net_session.chat_recipients.fill(1);
}

void select_team_chat_recipients() {
    NetSession& n = net_session;
    for (int32_t s = 0; s < kSlotCount; ++s)
        n.chat_recipients[size_t(s)] = s >= 1 && players.same_team(s, n.local_slot) ? 1 : 0;
}

const char* quick_chat_speech(int32_t n) {
    return n >= 1 && n <= kQuickChatLines ? kQuickChatSpeech[size_t(n - 1)] : nullptr;
}

// Only the space counts as blank: a tab makes a line worth sending, while null and an empty text
// do not.
bool chat_line_has_text(const char* text) {
    if (!text) return false;
    for (const char* c = text; *c; ++c)
        if (*c != ' ') return true;
    return false;
}
