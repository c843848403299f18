#pragma once
// File system services: the application folder, existence tests, folders, copies.
#include <QByteArray>
#include <QString>

// The application folder of a program whose file is in programFolder, without a trailing
// separator: that folder while it is the build tree or a portable folder (a file
// "plandra.portable" beside the program) and can be written; the per-user data folder
// otherwise (an installed program). PLANDRA_APP_DIR overrides both. The launcher asks it for
// the editor's folder.
QString AppFolderOf(const QString& programFolder);
// AppFolderOf this program's folder, made when missing.
QString AppFolder();
void SetAppFolderOverride(const QString& folder);

// A file or a folder of that name exists.
bool PathExists(const QString& path);
bool FileExists(const QString& path);
void MakeFolder(const QString& path);
void DeleteFile(const QString& path);
// Writes the bytes beside the target under a new temporary name, flushes, then renames it over
// the target: the target is always the old or the new content, whole. Whatever stands at the
// name (a link, a FIFO) is replaced, never written through or waited on.
void WriteFileAtomic(const QString& path, const QByteArray& bytes);

// WriteFileAtomic in its two steps, so that a caller can flush a file while it still decides
// whether to put it in place: the constructor writes and flushes the temporary, Commit renames
// it over the target. Until then the target is untouched; a file never committed is removed.
class StagedFile {
public:
    StagedFile(const QString& path, const QByteArray& bytes);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    void Commit();

private:
    // Removes the temporary file unless it was committed, and closes the folder.
    void Release() noexcept;
    QString m_path;
    QByteArray m_name, m_temp;
    int m_dir = -1;
};

// Removes the temporaries that a WriteFileAtomic of this path left beside it when the process
// was killed before the rename, and nothing else.
void RemoveStaleTemporaries(const QString& path);
// Renames a file over another of the same folder, durably: whatever stands at the new name (a
// file, a link) is replaced, never written through. A folder at the new name raises.
void MoveFileOver(const QString& from, const QString& to);
// Raises the error a MoveFileOver to this name would meet at once (a folder stands there).
void CheckReplaceable(const QString& path);
// Copies into a file created for it (never an existing file, link or FIFO), flushed to disk.
void CopyToNewFile(const QString& source, const QString& dest);
// The characters after the last separator.
QString FileNameOf(const QString& path);
