#pragma once
// The way into the tutorial from the main menu: its mission map, played by slot 1 on the game
// view with the hint box open and the script at its first step.

// False, with the front end's notice naming the map and the reason, when the map cannot be
// loaded; the menu stays where it was.
bool start_tutorial();

// The tutorial's mission map.
inline constexpr const char* kTutorialMap = "Ombrevia_tutorial.map";
