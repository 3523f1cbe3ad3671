// Fuzz target: the campaign map's hot-spot picture. Whatever its bytes, the reader stays within
// them, and what it keeps lies on the 800 x 600 screen: at most twelve runs a row, each inside
// its row and naming one of the twenty regions, and every anchor on the screen.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frontend/briefing_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool read = parse_campaign_hotspots(std::span(data, size));
    for (const HotspotRow& row : campaign_hotspots.rows) {
        if (row.run_count > kHotspotRunsFilled || (!read && row.run_count != 0)) std::abort();
        for (size_t k = 0; k < row.run_count; ++k) {
            const int32_t end = row.start_x[k] + row.length[k] - 1;
            if (row.start_x[k] < 0 || row.length[k] < 1 || end > kHotspotWidth ||
                row.region[k] >= kCampaignRegions)
                std::abort();
        }
    }
    for (const HotspotAnchor& a : campaign_hotspots.anchors)
        if (a.x < 0 || a.x >= kHotspotWidth || a.y < 0 || a.y >= kHotspotHeight) std::abort();
    return 0;
}
