/*
 * Holds the one definition behind the header's extern loader, which has no state.
 */
#include "engine/bmp_loader.h"

BmpLoader bmp_loader;
