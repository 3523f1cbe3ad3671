#pragma once
// The help pages of the buildings and the people, which the object panel's help button opens, as
// sections of the edition help file: one page for each name the panel's tables give.
#include <string>

namespace datagen {

// The sections in the help mark-up, to follow the other pages in the file.
std::string object_help_sections();

}  // namespace datagen
