/*
 * Defines the shared Draw2D object behind the header's extern declaration.
 */
#include "engine/draw2d.h"

Draw2D draw2d;
