// The state the window library keeps between calls, shared by its source files: the two work
// buffers that carry a rectangle's cell image within one call, the allocator behind the save
// areas, and a way for tests to start from an empty push-back store.
#pragma once

#include <cstddef>

namespace win_module {

// Enough for the cell image of any full rectangle (80 x 25 cells of 2 bytes) and a NUL.
inline constexpr int kWorkBufferSize = 4001;
// Work buffer A also holds the text WIN_PUT writes; neither buffer keeps data between calls.
extern char A[kWorkBufferSize];
extern char B[kWorkBufferSize];

// Where the save areas come from: heap_allocate (malloc) unless a test makes the heap run dry.
// They are returned with free.
using Allocator = void* (*)(std::size_t);
void* heap_allocate(std::size_t size);
extern Allocator allocate_save_area;

// Forgets every code pushed back with GETCHH and not yet read. The store otherwise lives for
// the whole run; tests call this so that one test's leftovers do not reach the next.
void discard_pushed_keys();

}  // namespace win_module
