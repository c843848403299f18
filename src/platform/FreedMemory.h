#pragma once
// Gives the operating system back the heap pages the allocator keeps free after a large
// transient use (the opening's read of every row). Costs about a millisecond on a large map:
// for moments the user does not wait for.
void ReturnFreedMemory();
