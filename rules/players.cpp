#include "rules/players.h"

Players players;
