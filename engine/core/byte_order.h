#pragma once
// Records are copied between files, packets and memory as they lie (memcpy into plain structs of
// fixed-width fields), which reads them right only on a little-endian machine, as the files are
// little-endian. Every header that copies records includes this, so that another machine fails
// to build instead of reading its data wrong.
#include <bit>

static_assert(std::endian::native == std::endian::little,
              "stored records are copied as they lie: this program needs a little-endian machine");
