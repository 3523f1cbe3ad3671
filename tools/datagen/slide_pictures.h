#pragma once
// The pictures of the shows: the parchment the history views are drawn on, the chapter and
// mission pictures, the mission maps, the corner animation's frames and the trail ending's
// background, portrait frames and jester. Each is sized for the place its show puts it.
#include <vector>

#include "tools/datagen/art_canvas.h"
#include "tools/datagen/pictures.h"

namespace datagen {

// The style number every slide picture carries in its PictureSpec.
inline constexpr int kSlidePictureStyle = 100;

void add_slide_pictures(std::vector<PictureSpec>& list);
Canvas16 draw_slide_picture(const PictureSpec& spec);

}  // namespace datagen
