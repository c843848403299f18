#pragma once
// The JPEG writer: encodes an image from memory at the writer's quality setting, chroma 4:4:4
// so thin coloured lines and small stamps keep their colours.
#include "FileSystem.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// The JPEG decoded whole into a 32-bit image, or nothing when it is not a whole JPEG (cut short,
// corrupt, or a colour space without an RGB form).
std::optional<QImage> DecodeJpeg(const QByteArray& bytes);

// The JPEG decodes to its last row without a warning of missing or corrupt data (a file cut
// short by an interrupted copy decodes to a grey remainder with only a warning). A header
// that declares a size beyond the toolkit's image allocation limit (far above any real
// background) is refused before anything is allocated.
bool JpegIsWhole(const QByteArray& bytes);

class Jpeg32 {
public:
    // The writer's one numeric setting: quality, 1 to 100.
    int Quality = 75;

    // Encodes the image as the JPEG file's next content, flushed beside the file under
    // stagedName (as StagedFile takes it): it replaces the file atomically once committed. The
    // bytes staged go to written when it is given.
    std::unique_ptr<StagedFile> Stage(const QImage& image, const QString& jpgPath,
                                      const QString& stagedName,
                                      QByteArray* written = nullptr) const;
    // Encodes an image in memory.
    QByteArray Encode(const QImage& image) const;

private:
    QByteArray EncodePicture(const QImage& image, const QString& jpgPath) const;
};
