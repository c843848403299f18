/*
 * Turns a descriptor number held in an environment variable into a pipe end this process owns,
 * handing it out at most once per variable name.
 */
#include "InheritedPipe.h"

#include <QByteArray>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>

int TakeInheritedPipe(const char* variable) {
    static QSet<QByteArray> taken;
    if (taken.contains(variable)) return -1;
    // Marked before the checks, so a first call that fails makes later ones return -1 too.
    taken.insert(variable);
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue(variable, &ok);
    if (!ok || fd < 3) return -1;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode) || flags < 0 ||
        (flags & O_ACCMODE) != O_WRONLY)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}
