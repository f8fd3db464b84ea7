#pragma once
// Every picture-sized block of the capture paths (the capture's bitmap and image, the window
// region's mask, the crops, the clipboard block, the save's converted copy, the region selector's
// frozen picture) asks here before it is made. Portable: the native build has it too. The program never refuses one
// itself; a test makes one refused, as a 32-bit address space too short or too torn for one more picture would, to see
// that the capture is then either whole or reported lost, and that the next one works.

// False for the one allocation that a test asked to fail.
bool largeAllocationGranted();

// The nth large allocation from now (1 for the next one) is refused, once; 0 refuses none.
void failLargeAllocation(int nth);

// True once the allocation asked for has been refused.
bool largeAllocationRefused();
