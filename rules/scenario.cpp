#include "rules/scenario.h"

Scenario scenario;
