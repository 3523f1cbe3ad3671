#pragma once
// The siege AI. Not built yet: scripted invasions do not run.
struct SiegeAi {
    void update_invasions() {}
};

extern SiegeAi siege_ai;
