#include "tools/datagen/data_set.h"

#include <cstdio>

#include "tools/datagen/cr_tex_writer.h"
#include "tools/datagen/cursor_files.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/sounds.h"
#include "tools/datagen/sprite_files.h"
#include "tools/datagen/start_pictures.h"

namespace datagen {

bool write_text_table(const std::string& folder) {
    TextSources texts;
    TextSourceError error;
    if (!load_text_sources(texts, error)) {
        std::fprintf(stderr, "ombrevia-data: text group %d, line %d: %s\n", error.group, error.line,
                     error.message.c_str());
        return false;
    }
    CrTexWriter writer;
    for (int group = 0; group < TEXT_GROUP_COUNT; ++group)
        for (size_t index = 0; index < texts[group].size(); ++index)
            writer.set(group, int32_t(index), texts[group][index]);
    std::string why;
    if (!writer.write(folder + "/cr.tex", why)) {
        std::fprintf(stderr, "ombrevia-data: cr.tex: %s\n", why.c_str());
        return false;
    }
    return true;
}

bool write_data_set(const std::string& folder) {
    return write_start_pictures(folder) && write_text_table(folder) && write_sprite_files(folder) &&
           write_pictures(folder) && write_sounds(folder) && write_cursors(folder);
}

}  // namespace datagen
