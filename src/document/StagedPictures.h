#pragma once
// A customer's new pair of pictures (background and map), flushed beside the pictures under
// names that carry a number, and renamed over them only once the database holds that number
// in the same transaction as the rows they show (clsMapInfo::PicturesMark). A run killed
// before that commit leaves staged files that the next start drops; one killed after it, or
// between the two renames, leaves the renames to the next start. So the two pictures on disk
// always come from one paste or one save, and the rows are that one's. A paste and a save
// stage their pictures this way.
#include "FileSystem.h"

#include <QString>

#include <cstdint>

class StagedPictures {
public:
    // A new number, other than previous (the one the database holds now).
    StagedPictures(const QString& folder, const QString& code, std::int64_t previous);
    std::int64_t Id() const { return m_id; }
    const QString& BackFile() const { return m_back; }
    const QString& MapFile() const { return m_map; }
    // The name beside target (BackFile or MapFile) that its new picture is staged under, as
    // StagedFile takes it.
    QString StagedName(const QString& target) const;

    // The database holds the number: the staged files are its record's from here on and go in
    // place, the background first. A rename that fails is raised; the next start does the rest.
    static void Put_InPlace(StagedFile& back, StagedFile& map);
    // What a paste or a save cut off left in the folder for the customer, as the next start
    // finds it: the staged pictures of the number the database holds (committed; 0 for none)
    // are put in place, any other staged picture of the customer is dropped. Only plain files
    // become pictures; names of other customers, and any other name, are left alone.
    static void Recover(const QString& folder, const QString& code, std::int64_t committed);
    // What names a pair of pictures by their contents, and the pair of the customer's pictures
    // in the folder now (a missing one counts as empty).
    static QByteArray Signature(const QByteArray& back, const QByteArray& map);
    // After a failed commit: when the server went away with its answer, the commit may have
    // been made, and the staged pictures stay for the next start, which puts them in place or
    // drops them by the number the store holds.
    static void KeepIfCommitUnknown(bool unknown, StagedFile& back, StagedFile& map);
    static QByteArray SignatureOf(const QString& folder, const QString& code);

private:
    QString m_back, m_map;
    std::uint32_t m_id = 0;
};
