#pragma once
// The castle layout files a test's machine holds, as the start-up scan would have counted them.
#include <algorithm>

#include "ai/ai_lords.h"

// Every lord's eight layouts, as in a whole game: the set-up offers all sixteen lords.
inline void give_every_lord_layouts() {
    AiCastleBuilder& b = ai_castle_builder;
    b.lord_layout_counts.fill(0);
    std::fill_n(b.lord_layout_counts.begin(), kLayoutLords, kLayoutsPerLord);
    b.lords_with_layouts = kLayoutLords;
}
