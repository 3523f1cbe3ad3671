#include "frontend/frontend_services.h"

void load_hall_of_fame() {}
void save_hall_of_fame() {}
void load_trail_table() {}
void choose_mouse_cursor() {}
