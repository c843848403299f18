#pragma once
// Drawing an item's text: into its own image, or at its place on a painter.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

// A font as texts are drawn in it. A line of characters whose glyphs the face neither
// substitutes nor positions (no GSUB, GPOS or AAT tables, no kerning pair holding their glyphs)
// gets from the shaper exactly the glyphs and advances its character map and metrics give:
// such a line is drawn in the same font marked to skip the shaper (QFont::PreferNoShaping),
// which gives the same pixels for a fraction of the time, and where the font draws no lines,
// without a text layout at all: as the glyph run those glyphs and advances make, at the
// baseline the layout would put it on. Every other line is shaped.
// Measured: shaping every line makes the complete map of 10,000 / 30,000 items take 1.08x /
// 1.13x as long to start (interleaved A/B, 12 runs each; 1,000 items: no change), and idle
// memory is the same.
class TextFace {
public:
    explicit TextFace(const QFont& font);
    // The font to draw the text in: the font itself, or the same font without the shaper.
    const QFont& For(const QString& text) const;
    const QFont& Shaped() const { return m_shaped; }
    // Draws a line that needs no shaper as its glyph run from the top-left corner of the
    // rectangle, cut at its edges; false, drawing nothing, for any other line.
    bool DrawPlain(QPainter& p, const QRect& r, const QString& text) const;

    class Glyphs;

private:
    bool Plain(const QString& text) const;

    QFont m_shaped, m_plain;
    // The face the plain lines are drawn in, looked up at the first one.
    mutable std::optional<QRawFont> m_raw;
    // Which characters of the face need no shaper; none when the face or font needs it for all.
    std::shared_ptr<Glyphs> m_glyphs;
};

// The text from the rectangle's top-left corner, one line, in the font and colour, over what
// the painter holds; cut at the rectangle's edges.
void DrawText(QPainter& p, const QRect& r, const QFont& font, QColor fore, const QString& text);
// The same in a face already looked up; the painter's pen is the colour.
void DrawText(QPainter& p, const QRect& r, const TextFace& face, const QString& text);
// The same from the image's top-left corner, cut at the image's edges.
void DrawText(QImage& image, const QFont& font, QColor fore, const QString& text);
