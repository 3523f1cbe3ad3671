#pragma once
// The campaign missions' help pages ("mission1.hlp" .. "mission20.hlp", "mission33.hlp" ..
// "mission37.hlp"), which the briefing's help button opens, as sections of the edition help file.
#include <string>

namespace datagen {

// The sections in the help mark-up, to follow the other pages in the file.
std::string mission_help_sections();

}  // namespace datagen
