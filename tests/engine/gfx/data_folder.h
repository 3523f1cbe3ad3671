#pragma once
// A fresh folder that stands in for the program folder (the working folder, where the data
// files are looked up) and for the player's documents folder, for the length of one test.
#include "tests/support/temp_folder.h"

using DataFolder = WorkingFolder;
