#include "StagedPictures.h"

#include "PictureNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>
#include <utility>
#include <vector>

namespace {
// The names the pictures wait under; the number in the name is the one the database stores.
// A save writes the same names as a paste, so an editor that knows only pasted pictures still
// finishes or drops a save cut off by a crash.
const QString kStagePrefix = QStringLiteral(".plandra-paste.");
constexpr qsizetype kDigits = 8;

// A staged picture's name read back: its number and the picture it stands for, or nothing when
// the name is not one of this customer's staged pictures. Read by hand: a regular expression
// here would load PCRE into every start-up.
std::optional<std::pair<qint64, QString>> ReadStagedName(const QString& name, const QString& code) {
    if (!name.startsWith(kStagePrefix)) return std::nullopt;
    const QStringView rest = QStringView(name).mid(kStagePrefix.size());
    if (rest.size() <= kDigits || rest[kDigits] != u'.') return std::nullopt;
    const QStringView number = rest.left(kDigits);
    for (const QChar c : number)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return std::nullopt;
    const QStringView picture = rest.mid(kDigits + 1);
    if (picture != MapPictureName(code) && picture != BackPictureName(code)) return std::nullopt;
    return std::pair{number.toLongLong(nullptr, 16), picture.toString()};
}
} // namespace

StagedPictures::StagedPictures(const QString& folder, const QString& code, std::int64_t previous)
    : m_back(folder + BackPictureName(code)), m_map(folder + MapPictureName(code)) {
    while (m_id == 0 || m_id == previous)
        m_id = QRandomGenerator::system()->generate();
}

QString StagedPictures::StagedName(const QString& target) const {
    return kStagePrefix + QStringLiteral("%1.").arg(m_id, kDigits, 16, QLatin1Char('0')) +
           FileNameOf(target);
}

void StagedPictures::Put_InPlace(StagedFile& back, StagedFile& map) {
    // Both first: a failed first rename must not drop the second picture.
    back.Keep();
    map.Keep();
    back.Commit();
    map.Commit();
}

void StagedPictures::Recover(const QString& folder, const QString& code, std::int64_t committed) {
    struct Staged {
        QString path;
        qint64 id;
        QString picture;
        bool plain;
    };
    // Listed without a name filter: Qt turns a wildcard into a regular expression.
    std::vector<Staged> found;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System); it.hasNext();) {
        it.next();
        if (auto staged = ReadStagedName(it.fileName(), code)) {
            const QFileInfo& info = it.fileInfo();
            found.push_back({it.filePath(), staged->first, std::move(staged->second),
                             info.isFile() && !info.isSymLink()});
        }
    }
    for (const Staged& s : found) {
        if (committed != 0 && s.id == committed && s.plain)
            MoveFileOver(s.path, folder + s.picture);
        else
            QFile::remove(s.path);
    }
}

QByteArray StagedPictures::Signature(const QByteArray& back, const QByteArray& map) {
    return QCryptographicHash::hash(back, QCryptographicHash::Sha256).toHex() + ':' +
           QCryptographicHash::hash(map, QCryptographicHash::Sha256).toHex();
}

QByteArray StagedPictures::SignatureOf(const QString& folder, const QString& code) {
    const auto bytes = [](const QString& path) {
        return FileExists(path) ? ReadWholeFile(path) : QByteArray();
    };
    return Signature(bytes(folder + BackPictureName(code)), bytes(folder + MapPictureName(code)));
}

void StagedPictures::KeepIfCommitUnknown(bool unknown, StagedFile& back, StagedFile& map) {
    if (!unknown) return;
    back.Keep();
    map.Keep();
}
