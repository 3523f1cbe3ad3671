/*
 * Builds the table that ties each listed view id to a control list. Installing first gives every
 * empty list its end record, then points each row at a shared or separate empty list and hands the
 * table to view_control_set. Screens must set their lists after that, since another install points
 * every row back at an empty list.
 */
#include "ui/view_lists.h"

#include <array>

namespace {

// The ids of views with a list, in table order; 10, 11 and 60 have lists but no view.
constexpr std::array<int32_t, kViewListPairs> kListedViews = {
    0,  3,  10, 11, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,  26,
    27, 28, 29, 30, 31, 32, 33, 35, 36, 38, 39, 40, 41, 42, 43, 44,  45,
    47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60, 61, 62, 1002};

// Shared empty lists; a list of its own for every other view until its screen gives one.
enum : size_t { SHARED_WAIT = 0, SHARED_SLIDES_A = 1, SHARED_SLIDES_B = 2, kShared = 3 };

std::array<std::array<Control, 1>, kViewListPairs + kShared> empty_records;
std::array<ControlList, kViewListPairs + kShared> empty_lists;
std::array<ViewListPair, kViewListPairs + 1> pairs;

size_t shared_list_of(int32_t id) {
    switch (id) {
        case 19:
        case 21:
        case 33:
        case 49:
        case 60:
        case 61:
            return SHARED_WAIT;
        case 50:
        case 52:
            return SHARED_SLIDES_A;
        case 51:
        case 53:
            return SHARED_SLIDES_B;
        default:
            // Any result not below kShared tells the caller to use the view's own list.
            return kViewListPairs + kShared;
    }
}

}  // namespace

void install_view_lists() {
    for (size_t i = 0; i < empty_lists.size(); ++i) {
        empty_records[i][0] = control_end();
        empty_lists[i].init(empty_records[i]);
    }
    for (size_t i = 0; i < kListedViews.size(); ++i) {
        const int32_t id = kListedViews[i];
        const size_t shared = shared_list_of(id);
        // Own lists follow the shared ones: view 3 is at index 1 and gets list 3 + 1 = 4.
        pairs[i] = {id, &empty_lists[shared < kShared ? shared : kShared + i]};
    }
    // This closing row is why pairs has one element more than kViewListPairs; view_list_pairs
    // returns it too.
    pairs.back() = {-1, nullptr};
    view_control_set.install(pairs, ControlLayoutTable{control_layout_rows});
}

void set_view_list(int32_t view_id, ControlList& list) {
    for (ViewListPair& p : pairs)
        if (p.view_id == view_id) {
            p.list = &list;
            list.apply_layout(0);
        }
}

std::span<const ViewListPair> view_list_pairs() {
    return pairs;
}
