#include "LargeAllocation.h"

namespace {
int untilRefusal = 0;  // the allocations still to come up to and including the refused one
bool refused = false;
}  // namespace

bool largeAllocationGranted() {
    if (untilRefusal == 0 || --untilRefusal != 0) return true;
    refused = true;
    return false;
}

void failLargeAllocation(int nth) {
    untilRefusal = nth > 0 ? nth : 0;
    refused = false;
}

bool largeAllocationRefused() { return refused; }
