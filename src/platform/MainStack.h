#pragma once
// Qt paints sibling widgets by recursing once per visible sibling: a map at the 16-bit limit of
// 32,767 item boxes needs about 10 MB of the main thread's stack for one paint, more than the
// usual 8 MB soft limit. Raises the soft limit (within the hard one) so the main thread's stack
// may grow that far; Linux grows it on demand, into the gap it keeps below the stack (at least
// 128 MB), so nothing is allocated until a paint needs it. Threads are not affected.
void ReserveMainStack();
