/*
 * Defines the shared FileManager object behind the header's extern declaration.
 */
#include "engine/file_manager.h"

FileManager file_manager;
