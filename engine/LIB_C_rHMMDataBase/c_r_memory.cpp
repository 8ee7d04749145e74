/*
 * Wraps the general purpose heap behind the allocator interface, ignoring the tag and printing a
 * note on construction, destruction and status reports.
 */
#include "engine/LIB_C_rHMMDataBase/c_r_memory.h"

#include <cstdio>
#include <cstdlib>

#include "engine/LIB_C_rHMMDataBase/c_r_print.h"

C_rMemory::C_rMemory() { C_rPrintf("Using General Purpose Alloc\n"); }

C_rMemory::~C_rMemory() { C_rPrintf("C_rMemory dtor called, using general purpose malloc\n"); }

// A zero-byte request is raised to one byte, so a valid request does not come back as a null
// pointer that C_rMemoryBlock would treat as failure.
void* C_rMemory::allocate(const char* /*tag*/, std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

void C_rMemory::free(void* block) { std::free(block); }

void C_rMemory::ReportStatus() const { C_rPrintf("ReportStatus : using general purpose malloc\n"); }
