#pragma once
// The view-to-list table: which control list each view id runs. Every view id has a list; the
// screens that are built give theirs with set_view_list, the others keep an empty one.
#include <cstdint>
#include <span>

#include "ui/controls.h"

constexpr int32_t kViewListPairs = 50;

// Fills the table with the empty lists (views 19, 21, 33, 49, 60 and 61 share one, 50 and 52
// another, 51 and 53 a third) and installs it with the layout table.
void install_view_lists();
// Gives a view its own list; effective from the next activation.
void set_view_list(int32_t view_id, ControlList& list);
std::span<const ViewListPair> view_list_pairs();
