/*
 * Seeds the interface's generator with a start value mixed with a constant.
 */
#include "ui/interface_random.h"

LocalRandom interface_random;

void seed_interface_random(uint32_t value) {
    interface_random.seed(value ^ 0x1F7E4A5Bu);
}
