#pragma once
// An exclusive lock on a name in a folder, held while the object lives; the file of that name is
// removed when it is let go. The kernel drops the lock when the process ends in any way, a crash
// included, so a lock file left behind by a crash never blocks anyone.
//
// Two locks make it, both taken or neither:
// - a flock on the file, which every program that opens the folder sees, on another computer
//   sharing it too, but which a process deleting the file takes away from later comers;
// - a name in the kernel's abstract socket space made of the folder's device and inode numbers
//   and the file's name: no file operation can remove it, so on this computer a second holder
//   is refused whatever becomes of the file.
#include "Descriptor.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class FileLock {
public:
    // Takes the lock, creating the file when missing (a link at the name is not followed);
    // empty when another process, or another holder in this one, has it. A second holder on
    // this computer creates nothing. Raises file errors.
    static std::unique_ptr<FileLock> TryLock(const QString& path);
    // TryLock again and again for at most `wait`; keepWaiting, when given, is asked between tries
    // and ends the wait with false. Empty when the lock did not come.
    static std::unique_ptr<FileLock> Lock(const QString& path, std::chrono::milliseconds wait,
                                          const std::function<bool()>& keepWaiting = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(Fd folder, Fd name, Fd file, QByteArray fileName);
    Fd m_folder;
    Fd m_name;
    Fd m_file;
    QByteArray m_fileName;
};
