// The per-type values of every fly type, one row per type in type order.
#include "world/fly_table.h"

// clang-format off
const std::array<FlyTypeRow, FLY_TYPE_COUNT> fly_type_table = {{
    //  gm1 first delay kind speed/angle time_step power trail
    {   0,   1,   0,   0,   0, 0.0f,  0,   0},  // 0
    {  34,   1,   1,   0, 125, 0.18f, 350, 3},  // 1 arrow
    {  34, 169,   1,   2,  10, 0.08f, 350, 3},  // 2 catapult stone
    {  34, 177,   1,   1,  30, 0.14f, 480, 3},  // 3 trebuchet stone
    {  34, 161,   1,   1,  15, 0.10f, 480, 3},  // 4 mangonel shot
    {  34,   0,   1,   0, 100, 0.2f,  0,   0},  // 5 puff
    {  34,   1,   1,   0, 100, 0.2f,  0,   0},  // 6 ghost
    {  34,   1,   1,   0, 125, 0.2f,  350, 3},  // 7 bolt
    { 116,   1,   1,   3, 100, 0.2f,  0,   3},  // 8 boiling oil
    { 118,   1,   6,   7, 100, 0.2f,  0,   0},  // 9 fire
    {  76,   1,   3,   7,   0, 0.0f,  0,   0},  // 10 flag 1
    {  76,  33,   3,   7,   0, 0.0f,  0,   0},  // 11 flag 2
    {  76,  65,   3,   7,   0, 0.0f,  0,   0},  // 12 flag 3
    { 201,   1,   3,   7,   0, 0.0f,  0,   0},  // 13 banner
    { 138,   1,   5,   7,   0, 0.0f,  0,   0},  // 14 brazier
    { 187,   1,   1,   7,   0, 0.0f,  0,   0},  // 15 heads
    {  76,   1,   0,   0,   0, 0.0f,  0,   0},  // 16
    {  76,   1,   0,   0,   0, 0.0f,  0,   0},  // 17
    {  76,   1,   0,   0,   0, 0.0f,  0,   0},  // 18
    {  76,   1,   0,   0,   0, 0.0f,  0,   0},  // 19
    { 122,   1,   1,   0, 170, 0.18f, 500, 3},  // 20 ballista bolt
    { 125,   1,   1,   4,   0, 0.0f,  0,   0},  // 21 steam
    { 134,   1,   4,   5,   0, 0.0f,  0,   0},  // 22 disease
    { 135,   1,   4,   1,  30, 0.14f, 350, 3},  // 23 cow
    {  34,   1,   1,   6,  81, 0.14f, 250, 3},  // 24 high-arc arrow
    {  34,   1,   1,   6,  81, 0.16f, 250, 3},  // 25 high-arc bolt
    { 141,   1,   1,   7,   0, 0.0f,  0,   0},  // 26 smoke
    { 158,   1,   1,   8,   0, 0.18f, 0,   0},  // 27 chips
    { 168,   1,   2,   9,  20, 0.2f,  0,   0},  // 28 crow
    { 167,   1,   4,   9,  10, 0.2f,  0,   0},  // 29 seagull
    { 169,   1,   3,  10,   0, 0.0f,  0,   0},  // 30 dust
    { 170,   1,   4,   7,   0, 0.0f,  0,   0},  // 31 splash
    { 158,  25,   1,   8,   0, 0.18f, 0,   0},  // 32 debris
    { 158,   4,   1,   0, 100, 0.2f,  150, 3},  // 33 sling stone
    { 158,   1,   1,   0,  80, 0.2f,  80,  3},  // 34 fire pot
    { 158,   4,   1,   6,  70, 0.14f, 130, 0},  // 35 high-arc sling stone
    { 158,   1,   1,   6,  60, 0.14f, 80,  3},  // 36 high-arc fire pot
    { 122,   1,   1,   0, 125, 0.18f, 350, 3},  // 37 Arabian ballista bolt
    {  76,   1,   0,   0,   0, 0.0f,  0,   0},  // 38
    {  76,   1,   0,   0,   0, 0.0f,  0,   0},  // 39
    { 202,   1,   0,   0,   0, 0.0f,  0,   0},  // 40 keep marker
    { 202,   1,   0,   0,   0, 0.0f,  0,   0},  // 41 camp marker
    { 202,   1,   0,   0,   0, 0.0f,  0,   0},  // 42 trade marker
    { 202,   1,   0,   0,   0, 0.0f,  0,   0},  // 43 second trade marker
}};
// clang-format on
