// The least of the castle builder's driver.
#include "ai/ai_lords.h"

#include "net/net_session.h"

void AiCastleBuilder::update_computer_players() {
    if (net_session.net_mode != NET_MODE_SINGLE) ai_lords.tick();
}
