#pragma once
// The handlers of a castle's moving parts: the stone and wooden gates, the drawbridge, the
// tunnel entrance and a siege tower's bridge onto a wall. Each works on `current_structure`.

void tick_gate_main();
void tick_gate_inner();
void tick_gate_wood();
void tick_drawbridge();
void tick_tunnel_entrance();
void tick_siege_tower_bridge();
