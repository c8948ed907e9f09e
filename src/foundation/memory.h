// Relocatable, zero-filled memory blocks referred to by handles.
//
// A MemHandle is a nonzero 32-bit number into the program's own block table,
// never an address, so that records and file headers can keep handles in their
// 32-bit fields. 0 means "no block"; every operation accepts it harmlessly.
#pragma once
#include <cstdint>
#include <functional>

namespace q {

using MemHandle = uint32_t;

MemHandle MemAlloc(uint32_t size);
void MemFree(MemHandle h);
uint8_t* MemLock(MemHandle h);
void MemUnlock(MemHandle h);
uint32_t MemSize(MemHandle h);
MemHandle MemResize(MemHandle h, uint32_t newSize);
MemHandle MemDuplicate(MemHandle h, uint32_t size = 0);
uint32_t MemFreeSpace();
// A number no other block ever had: set when the block is made and renewed
// when it is resized, so that whatever was derived from a block's contents
// can be kept under it. 0 for no block.
uint64_t MemSerial(MemHandle h);

// Diagnostics and test hooks.
int MemLockCount(MemHandle h);
size_t MemLiveBlocks();
bool MemIsValid(MemHandle h);
// Replaces the free-space probe (tests simulate low memory); empty restores it.
void SetMemFreeSpaceProbe(std::function<uint32_t()> probe);
// Makes allocations fail once `n` more have succeeded (-1 switches it off).
void SetMemFailAfter(int n);

}  // namespace q
