#include "TextDrawing.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
constexpr char16_t kFirstSyllable = 0xAC00, kLastSyllable = 0xD7A3;
constexpr int kSyllables = kLastSyllable - kFirstSyllable + 1;

// The glyphs of a kerning table of the common kind (version 0, format 0 subtables); nothing
// when the table is of another kind or cut short.
std::optional<std::vector<quint32>> KernedGlyphs(const QByteArray& table) {
    std::vector<quint32> glyphs;
    if (table.isEmpty()) return glyphs;
    const auto* d = reinterpret_cast<const uchar*>(table.constData());
    const qsizetype size = table.size();
    auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(d + at); };
    if (size < 4 || u16(0) != 0) return std::nullopt;
    qsizetype at = 4;
    for (int t = 0, tables = u16(2); t < tables; ++t) {
        if (at + 14 > size) return std::nullopt;
        if ((u16(at + 4) >> 8) != 0) return std::nullopt;
        const qsizetype pairs = u16(at + 6);
        // The subtable's own length is 16 bits and overflows in large tables: the pairs count.
        const qsizetype end = at + 14 + 6 * pairs;
        if (end > size) return std::nullopt;
        for (qsizetype p = at + 14; p < end; p += 6) {
            glyphs.push_back(u16(p));
            glyphs.push_back(u16(p + 2));
        }
        at = end;
    }
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    return glyphs;
}
} // namespace

// Which printable ASCII characters and Hangul syllables the face (the font's first one, which
// every character it has is drawn in) has a glyph for that no kerning pair holds. It keeps no
// font object: the table of them outlives the fonts at the program's end.
class TextFace::Glyphs {
public:
    static std::shared_ptr<Glyphs> Of(const QFont& font) {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid()) return nullptr;
        // Tables through which the shaper substitutes or moves glyphs.
        for (const char* tag : {"GSUB", "GPOS", "morx", "mort", "kerx", "trak"})
            if (!raw.fontTable(tag).isEmpty()) return nullptr;
        std::optional<std::vector<quint32>> kerned = KernedGlyphs(raw.fontTable("kern"));
        if (!kerned) return nullptr;
        auto g = std::make_shared<Glyphs>();
        g->m_kerned = std::move(*kerned);
        QString ascii;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            ascii += QChar(c);
        const QList<quint32> glyphs = raw.glyphIndexesForString(ascii);
        for (qsizetype i = 0; i < glyphs.size() && i < ascii.size(); ++i)
            g->m_ascii[std::size_t(i)] = g->Free(glyphs[i]);
        return g;
    }

    bool Plain(const QString& text, const QFont& font) {
        if (text.isEmpty()) return false;
        std::optional<QRawFont> raw;
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c >= 0x20 && c < 0x7F) {
                if (!m_ascii[c - 0x20]) return false;
            } else if (c >= kFirstSyllable && c <= kLastSyllable) {
                // Each syllable's glyph is looked up when a text first has it.
                const auto i = std::size_t(c - kFirstSyllable);
                if (!m_looked[i]) {
                    if (!raw) raw = QRawFont::fromFont(font);
                    LookUp(*raw, ch, i);
                }
                if (!m_syllables[i]) return false;
            } else {
                return false;
            }
        }
        return true;
    }

private:
    // A glyph of the face that no kerning pair holds.
    bool Free(quint32 glyph) const {
        return glyph != 0 && !std::binary_search(m_kerned.begin(), m_kerned.end(), glyph);
    }
    void LookUp(const QRawFont& raw, QChar ch, std::size_t i) {
        quint32 glyph = 0;
        int found = 1;
        m_syllables[i] =
            raw.glyphIndexesForChars(&ch, 1, &glyph, &found) && found == 1 && Free(glyph);
        m_looked[i] = true;
    }

    std::vector<quint32> m_kerned;
    std::bitset<0x7F - 0x20> m_ascii;
    std::bitset<kSyllables> m_syllables, m_looked;
};

TextFace::TextFace(const QFont& font) : m_shaped(font), m_plain(font) {
    // What the font changes of every line after the shaper is left to the shaper's path.
    if (font.letterSpacing() != 0 || font.wordSpacing() != 0 ||
        font.capitalization() != QFont::MixedCase ||
        (font.styleStrategy() & QFont::PreferNoShaping))
        return;
    m_plain.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    // Looked up once a font for this thread's painting (fonts are this thread's own); a few
    // fonts are in use at a time, so the table is simply emptied when it grows.
    thread_local std::unordered_map<QString, std::shared_ptr<Glyphs>> faces;
    // The key names the first family only; the first face found may be one behind it.
    const QString key = font.key() + QLatin1Char('\n') + font.families().join(QLatin1Char(','));
    auto it = faces.find(key);
    if (it == faces.end()) {
        if (faces.size() >= 32) faces.clear();
        it = faces.emplace(key, Glyphs::Of(font)).first;
    }
    m_glyphs = it->second;
}

bool TextFace::Plain(const QString& text) const {
    return m_glyphs && m_glyphs->Plain(text, m_shaped);
}

const QFont& TextFace::For(const QString& text) const {
    return Plain(text) ? m_plain : m_shaped;
}

bool TextFace::DrawPlain(QPainter& p, const QRect& r, const QString& text) const {
    // Lines, a scaled device and a right-to-left painter are left to the text layout.
    if (m_plain.underline() || m_plain.overline() || m_plain.strikeOut() ||
        p.layoutDirection() == Qt::RightToLeft ||
        p.deviceTransform().type() > QTransform::TxTranslate || !Plain(text))
        return false;
    if (!m_raw) m_raw = QRawFont::fromFont(m_plain);
    if (!m_raw->isValid()) return false;
    // Measured: drawn through the text layout in the font without the shaper instead, the
    // first save of 1,000 items takes 1.10x as long and a later save of 500 1.09x (interleaved
    // A/B, 20 rounds; rounds' ratios 1.09-1.10 and 1.08-1.10 between quartiles).
    // What the layout of an unshaped line gives: the character map's glyphs, each at the pen
    // position the advances before it reach, from the left edge on the baseline one ascent
    // below the top. Every value is a multiple of 1/64 pixel, so the sums are exact.
    const QList<quint32> glyphs = m_raw->glyphIndexesForString(text);
    if (glyphs.size() != text.size()) return false;
    const QList<QPointF> advances = m_raw->advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions(glyphs.size());
    qreal x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions[i] = QPointF(x, 0);
        x += advances[i].x();
    }
    QGlyphRun run;
    run.setRawFont(*m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // The painter of a label box or of the map picture already cuts inside the rectangle.
    const bool cut = !p.hasClipping() || !r.contains(p.clipBoundingRect().toAlignedRect());
    if (cut) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    p.drawGlyphRun(QPointF(r.left(), r.top() + m_raw->ascent()), run);
    if (cut) p.restore();
    return true;
}

void DrawText(QPainter& p, const QRect& r, const TextFace& face, const QString& text) {
    if (face.DrawPlain(p, r, text)) return;
    p.setFont(face.For(text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void DrawText(QPainter& p, const QRect& r, const QFont& font, QColor fore, const QString& text) {
    p.setPen(fore);
    DrawText(p, r, TextFace(font), text);
}

void DrawText(QImage& image, const QFont& font, QColor fore, const QString& text) {
    if (image.isNull()) return;
    {
        QPainter p(&image);
        DrawText(p, image.rect(), font, fore, text);
    }
    // An image once painted on keeps its paint engine as long as it lives; a copy has none.
    image = image.copy();
}
