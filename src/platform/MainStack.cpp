#include "MainStack.h"

#include <algorithm>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Six times what 32,767 boxes take, well inside the gap the kernel keeps below the stack.
constexpr rlim_t kMainStack = rlim_t(64) * 1024 * 1024;
} // namespace

void ReserveMainStack() {
    // Only the main thread's stack grows with the limit.
    if (::syscall(SYS_gettid) != ::getpid()) return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0) return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kMainStack) return;
    limit.rlim_cur =
        limit.rlim_max == RLIM_INFINITY ? kMainStack : std::min(kMainStack, limit.rlim_max);
    ::setrlimit(RLIMIT_STACK, &limit);
}
