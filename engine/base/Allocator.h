#pragma once
// The process's memory allocator, set up for a program that decodes large pictures.

namespace mp {

// Blocks of a megabyte and more (decoded and inflated sprite sheets) are mapped on their own
// and handed back to the system when freed. Left alone, glibc raises that threshold to the
// largest block freed so far, after which sheets come out of the heap and what a released
// resource set leaves behind stays resident. Call once at the start of main; does nothing
// where the C library has no such setting.
void returnLargeBlocksToTheSystem();

}  // namespace mp
