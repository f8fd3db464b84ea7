#include "LargeAllocation.h"

#include <atomic>

namespace {
// Asked from the save worker's thread too.
std::atomic<int> untilRefusal{0};  // the allocations still to come up to and including the refused one
std::atomic<bool> refused{false};
}  // namespace

bool largeAllocationGranted() {
    int left = untilRefusal.load();
    while (left != 0 && !untilRefusal.compare_exchange_weak(left, left - 1)) {
    }
    if (left != 1) return true;
    refused = true;
    return false;
}

void failLargeAllocation(int nth) {
    untilRefusal = nth > 0 ? nth : 0;
    refused = false;
}

bool largeAllocationRefused() { return refused; }
