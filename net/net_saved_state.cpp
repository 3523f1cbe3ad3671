/*
 * Defines the one shared net_saved_state, which static storage starts at zero.
 */
#include "net/net_saved_state.h"

NetSavedState net_saved_state;
