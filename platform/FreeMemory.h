#pragma once

// Hands the heap's free pages back to the system. A tray program sits idle for hours after a burst of
// work (the start, a check's results); without this the allocator keeps what the burst freed.
void ReturnFreeMemory();
