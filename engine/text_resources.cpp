/*
 * Defines the one global text_resources object, whose code page starts at 1252.
 */
#include "engine/text_resources.h"

TextResources text_resources;
