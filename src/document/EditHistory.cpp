/*
 * Finds the pixels that differ between two canvas images, packs them so that either side can be
 * written back, and keeps the steps made of such patches in one list. Positions count the steps
 * from the front of the list, so dropping steps at either end must keep the done count, the clean
 * position and the byte total in line.
 */
#include "EditHistory.h"

#include <cstring>

namespace {
// The images compared and patched are the canvas's: 32 bits a pixel, the top byte 0xFF.
QImage Canvas32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                   : image.convertToFormat(QImage::Format_RGB32);
}

const QRgb* Row(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}
} // namespace

std::optional<CanvasPatch> CanvasPatch::Between(const QImage& beforeImage,
                                                const QImage& afterImage) {
    const QImage before = Canvas32(beforeImage), after = Canvas32(afterImage);
    // Images of different size or without pixels give nothing too, so a caller cannot tell them
    // from equal ones.
    if (before.size() != after.size() || before.isNull()) return std::nullopt;
    const int w = before.width();
    const std::size_t rowBytes = std::size_t(w) * sizeof(QRgb);
    int top = -1, bottom = -1, left = w, right = -1;
    for (int y = 0; y < before.height(); ++y) {
        const QRgb* b = Row(before, y);
        const QRgb* a = Row(after, y);
        if (std::memcmp(b, a, rowBytes) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        // Only columns outside the edges found so far are searched. With changes at x 4 to 6 in
        // row 2 and x 3 in row 5, left goes from 4 to 3, right stays 6, and the rectangle is 4 by
        // 4.
        for (int x = 0; x < left; ++x)
            if (b[x] != a[x]) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (b[x] != a[x]) {
                right = x;
                break;
            }
    }
    if (top < 0) return std::nullopt;

    CanvasPatch patch;
    patch.m_rect = QRect(QPoint(left, top), QPoint(right, bottom));
    const int pw = patch.m_rect.width();
    std::vector<QRgb> b(std::size_t(pw) * std::size_t(patch.m_rect.height()), 0);
    std::vector<QRgb> a(b.size(), 0);
    std::size_t i = 0;
    for (int y = top; y <= bottom; ++y) {
        const QRgb* rb = Row(before, y);
        const QRgb* ra = Row(after, y);
        for (int x = left; x <= right; ++x, ++i) {
            if (rb[x] == ra[x]) continue;
            // Opaque on both sides, so 0 marks an unchanged pixel.
            b[i] = rb[x] | 0xFF000000u;
            a[i] = ra[x] | 0xFF000000u;
        }
    }
    const auto pack = [](const std::vector<QRgb>& v) {
        return qCompress(reinterpret_cast<const uchar*>(v.data()),
                         qsizetype(v.size() * sizeof(QRgb)), 1);
    };
    patch.m_before = pack(b);
    patch.m_after = pack(a);
    return patch;
}

void CanvasPatch::Apply(QImage& image, Side side) const {
    const QByteArray pixels = qUncompress(side == Side::Before ? m_before : m_after);
    const QRect r = m_rect & image.rect();
    // A patch that does not fit wholly inside the image, or does not unpack to four bytes a pixel,
    // changes nothing.
    if (r != m_rect || pixels.size() != qsizetype(m_rect.width()) * m_rect.height() * 4) return;
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    const auto* p = reinterpret_cast<const QRgb*>(pixels.constData());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x, ++p)
            if (*p != 0) row[x] = *p;
    }
}

std::size_t EditStep::Bytes() const {
    std::size_t looks = 0;
    for (const auto* side : {&looksBefore, &looksAfter})
        for (const auto& [n, look] : *side)
            looks += sizeof(look) + std::size_t(look.image.sizeInBytes());
    return sizeof(EditStep) + (canvas ? canvas->Bytes() : 0) + rows.size() * sizeof(RowChange) +
           looks;
}

void EditHistory::Push(EditStep step) {
    while (m_steps.size() > m_done) {
        m_bytes -= m_steps.back().Bytes();
        m_steps.pop_back();
    }
    // Saved at 5 and undone to 3, the saved state lay among the steps just dropped; a new step 5
    // must not pass for it.
    if (m_clean && *m_clean > m_done) m_clean.reset();
    // Counted before the move empties the step.
    m_bytes += step.Bytes();
    m_steps.push_back(std::move(step));
    ++m_done;
    // The oldest steps go once there are enough and they take too much memory.
    while (m_steps.size() > kMaxSteps || (m_steps.size() > kMinSteps && m_bytes > kMaxBytes)) {
        m_bytes -= m_steps.front().Bytes();
        m_steps.pop_front();
        --m_done;
        // Positions shift down with the front step, 3 becoming 2; a clean position of 0 can no
        // longer be reached.
        if (m_clean) m_clean = *m_clean == 0 ? std::nullopt : std::optional(*m_clean - 1);
    }
}

void EditHistory::Reset() {
    m_steps.clear();
    m_done = 0;
    // Position 0 is clean, whereas an empty value would mean that no position is.
    m_clean = 0;
    m_bytes = 0;
}
