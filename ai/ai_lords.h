#pragma once
// The computer lords and their castle builder. Not built yet: the per-frame ally request and the
// start-up scan of the layout files do nothing.
struct AiLords {
    void ally_request_tick() {}
};

struct AiCastleBuilder {
    void scan_layout_files() {}
};

extern AiLords ai_lords;
extern AiCastleBuilder ai_castle_builder;
