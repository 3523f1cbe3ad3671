#include "engine/draw2d.h"

Draw2D draw2d;
uint16_t colour_black;
