// The ambient rows: file count and up to eight files, one row a line. Rows 3, 4 and 5 declare
// no files although each names one, so their cursor stays on it.
#include "engine/sound/sound_tables.h"

// clang-format off
constinit const std::array<AmbientRowNames, kAmbientRowCount> ambient_row_names = {{
    /* 0 wind  */ {5, {"fx\\wind_short1.wav", "fx\\wind_short2.wav", "fx\\wind_short3.wav", "fx\\wind_short4wav", "fx\\wind_short5.wav"}},
    /* 1 gust  */ {1, {"fx\\gust1 22k.wav"}},
    /* 2 sea   */ {3, {"fx\\ocean_short1.wav", "fx\\ocean_short2.wav", "fx\\ocean_short3.wav"}},
    /* 3 fire  */ {0, {"fx\\firelp_1.wav"}},
    /* 4 fall  */ {0, {"fx\\waterfalllp_01.wav"}},
    /* 5 river */ {0, {"fx\\streamlp_02.wav"}},
    /* 6 birds */ {2, {"fx\\birdsloop_01.wav", "fx\\birdsloop_02.wav"}},
    /* 7     */ {0, {}},
    /* 8     */ {0, {}},
    /* 9     */ {0, {}},
}};
// clang-format on
