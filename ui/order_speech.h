#pragma once
// The troops' spoken answers to the local player's orders: the voice is the most common type in
// the selection, the line depends on the order, and some types add a noise at the leader (the
// clash of swordsmen, hooves, creaking engines). Each answer runs on this machine only, after the
// order's chore is issued; it never changes the game.
#include <cstdint>

// Where the answers go; the sound services by default, a recorder in tests.
struct OrderSpeech {
    void (*ack)(int32_t chimp_type, int32_t kind);
    void (*chimp_speech)(int32_t index);
    void (*fx_at)(int32_t group, int32_t x, int32_t y);
    void (*speech_line)(int32_t line);
    void (*speech_file)(const char* name);
    bool (*speech_playing)();
};
extern OrderSpeech order_speech;
OrderSpeech default_order_speech();

void speak_attack_chimp_acknowledgement(int32_t tribe, int32_t target);
void speak_moat_acknowledgement(int32_t tribe);
void speak_siege_acknowledgement(int32_t tribe);
void speak_structure_attack_acknowledgement(int32_t tribe);
void speak_disband_acknowledgement(int32_t tribe);
// Archers sent to set a pitch ditch alight.
constexpr int32_t kDitchAck = 31;
void speak_ditch_acknowledgement(int32_t tribe);
void speak_ladder_acknowledgement(int32_t tribe);
void speak_selection_acknowledgement(int32_t tribe);
// The answer when the local player places a tunnel entrance; placement reaches it through its
// hook, which the panel commands set.
constexpr int32_t kTunnelerPlacedAck = 39;
void speak_tunneler_acknowledgement_now();
