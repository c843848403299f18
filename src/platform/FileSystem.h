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
// it over the target. Until then the target is untouched; a file never committed is removed,
// unless it is kept.
class StagedFile {
public:
    // stagedName: the temporary's name beside the target, created new like any temporary; a
    // random name of the atomic writer's own when empty.
    StagedFile(const QString& path, const QByteArray& bytes, const QString& stagedName = {});
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    void Commit();
    // From here on the temporary stays when it is not committed: a record elsewhere names it,
    // and whoever reads that record puts it in place.
    void Keep() { m_keep = true; }

private:
    // Removes the temporary file unless it was committed or kept, and closes the folder.
    void Release() noexcept;
    QString m_path;
    QByteArray m_name, m_temp;
    int m_dir = -1;
    bool m_keep = false;
};

// Removes the temporaries that a WriteFileAtomic of this path left beside it when the process
// was killed before the rename, and nothing else.
void RemoveStaleTemporaries(const QString& path);
// Renames a file over another of the same folder, durably: whatever stands at the new name (a
// file, a link) is replaced, never written through. A folder at the new name raises.
void MoveFileOver(const QString& from, const QString& to);
// Raises the error a MoveFileOver to this name would meet at once (a folder stands there).
void CheckReplaceable(const QString& path);
// The whole file, read at once.
QByteArray ReadWholeFile(const QString& path);
// The characters after the last separator.
QString FileNameOf(const QString& path);
