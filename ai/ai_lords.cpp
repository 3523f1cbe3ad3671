#include "ai/ai_lords.h"

#include "ai/siege_ai.h"

AiLords ai_lords;
AiCastleBuilder ai_castle_builder;
SiegeAi siege_ai;
