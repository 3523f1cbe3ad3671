#pragma once
// Ties the section file's header values and load steps to the game's state: the section file
// lives in the engine, the values it reads and writes belong to the rules, the session and the
// screen manager.
void install_section_file_hooks();
