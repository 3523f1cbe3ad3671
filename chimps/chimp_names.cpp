// Personal names: entry numbers of the first-name and second-name text groups. The texts
// themselves live with the game's text file; the simulation only keeps the numbers.
#include "chimps/chimp_table.h"
#include "engine/core/random_table.h"

namespace {

constexpr int16_t kGirlSpriteSet = 129;
constexpr int32_t kAnimalNameCount = 4;
constexpr int32_t kWomanFirstName = 52;
constexpr int32_t kWomanNameCount = 20;
constexpr int32_t kManNameCount = 50;
constexpr int32_t kSecondNameCount = 70;

// The named animals draw from their own small block and take no second part.
int32_t animal_first_name(int32_t type) {
    switch (type) {
        case CHIMP_COW:
            return 73;
        case CHIMP_CHICKEN:
            return 77;
        case CHIMP_DOG:
            return 81;
        case CHIMP_QUARRY_OX:
            return 85;
        default:
            return 0;
    }
}

bool takes_woman_name(const Chimp& c) {
    return c.type == CHIMP_BREWER || c.type == CHIMP_TANNER || c.type == CHIMP_LADY ||
           c.type == CHIMP_MOTHER || (c.type == CHIMP_CHILD && c.sprite_set == kGirlSpriteSet);
}

}  // namespace

void ChimpTable::pick_chimp_name(int32_t row) {
    if (!in_table(row)) return;
    Chimp& c = rows[size_t(row)];
    const int32_t r = random_table.secondary_value;
    c.second_name = 0;
    if (const int32_t animal = animal_first_name(c.type)) {
        c.first_name = uint8_t(animal + r % kAnimalNameCount);
        return;
    }
    c.first_name = uint8_t(takes_woman_name(c) ? kWomanFirstName + r % kWomanNameCount
                                               : 1 + r % kManNameCount);
    random_table.next_secondary();
    c.second_name = uint8_t(1 + random_table.secondary_value % kSecondNameCount);
    random_table.next_secondary();
}

bool ChimpTable::renamed_on_type_change(int32_t type) {
    return type == CHIMP_BREWER || type == CHIMP_TANNER || type == CHIMP_PRIEST ||
           type == CHIMP_LADY || type == CHIMP_MOTHER || type == CHIMP_JUGGLER ||
           type == CHIMP_FIREEATER;
}
