// Hands the allocator's free memory back to the system. Each thread that
// allocates may get an arena of its own, and an arena keeps what a large
// operation freed (an import's rows, a dropped table's journal) for the
// rest of the run; the window's bridge runs operations on several threads.
// Thread-safe; a no-op where the C library offers no such call.
#pragma once

namespace Platform {

void ReleaseFreeMemory();

}  // namespace Platform
