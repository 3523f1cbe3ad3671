#include "ai/ai_lords.h"

AiLords ai_lords;
AiCastleBuilder ai_castle_builder;
