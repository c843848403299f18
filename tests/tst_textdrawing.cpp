// Drawing a text without the shaper where the face would change nothing of it: the same pixels,
// glyph for glyph, as drawing it shaped, in every face and style the editor may be given.
#include "Fonts.h"
#include "TextDrawing.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

namespace {
// The text in the rectangle of a label box, cut at its edges, as the screen and the map
// picture draw it; shaped: as QPainter draws it in the font itself. Without the painter's
// clip, a rectangle narrower and lower than the line cuts it.
QImage Drawn(const QFont& font, const QString& text, bool shaped, bool painterClip = true) {
    QImage img(520, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(20, 20, 120));
    const QRect r = painterClip ? QRect(3, 4, 500, 50) : QRect(7, 5, 61, 9);
    if (painterClip) p.setClipRect(r);
    if (shaped) {
        p.setFont(font);
        p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    } else {
        DrawText(p, r, TextFace(font), text);
    }
    return img;
}

QString Syllables(QRandomGenerator& rng, int count, bool spaces) {
    QString s;
    for (int i = 0; i < count; ++i)
        s += spaces && rng.bounded(6) == 0 ? QChar(' ')
                                           : QChar(char16_t(0xAC00 + rng.bounded(11172)));
    return s;
}

QFont Font(const QString& family, int points, bool bold = false, bool italic = false) {
    QFont f(family, points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

bool SkipsShaper(const QFont& font, const QString& text) {
    return TextFace(font).For(text).styleStrategy() & QFont::PreferNoShaping;
}

// Whether the line is drawn as its glyph run, without a text layout.
bool DrawnAsRun(const QFont& font, const QString& text) {
    QImage img(8, 8, QImage::Format_RGB32);
    QPainter p(&img);
    return TextFace(font).DrawPlain(p, img.rect(), text);
}
} // namespace

class TstTextDrawing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterFontSubstitutes(); }

    void samePixelsAsShaped_data() {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<bool>("plainHangul");
        const QString gothic = SubstituteFamily(QStringLiteral("굴림"));
        QFont merged(QStringLiteral("DejaVu Sans"), 20);
        merged.setFamilies({QStringLiteral("DejaVu Sans"), gothic});
        QFont canvas(QStringLiteral("NanumGothic"), 9);
        canvas.setFamilies({QStringLiteral("NanumGothic"), gothic});
        QFont noKerning = Font(QStringLiteral("NanumGothic"), 11);
        noKerning.setKerning(false);
        QFont underlined = Font(QStringLiteral("NanumGothic"), 10);
        underlined.setUnderline(true);
        QFont spaced = Font(QStringLiteral("NanumGothic"), 10);
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        QTest::newRow("NanumGothic 9") << Font(QStringLiteral("NanumGothic"), 9) << true;
        QTest::newRow("the canvas's font, Korean face behind it") << canvas << true;
        QTest::newRow("NanumGothic 14 bold")
            << Font(QStringLiteral("NanumGothic"), 14, true) << true;
        QTest::newRow("NanumGothic 12 italic")
            << Font(QStringLiteral("NanumGothic"), 12, false, true) << true;
        QTest::newRow("NanumGothic without kerning") << noKerning << true;
        QTest::newRow("NanumGothic underlined") << underlined << true;
        QTest::newRow("NanumGothicCoding 10")
            << Font(QStringLiteral("NanumGothicCoding"), 10) << true;
        // Faces with substitution or positioning tables, and spacing the shaper's path adds:
        // always shaped.
        QTest::newRow("NanumMyeongjo 11") << Font(QStringLiteral("NanumMyeongjo"), 11) << false;
        QTest::newRow("NanumBarunGothic 9") << Font(QStringLiteral("NanumBarunGothic"), 9) << false;
        QTest::newRow("DejaVu Sans 20, Korean face behind it") << merged << false;
        QTest::newRow("letter spacing") << spaced << false;
    }

    void samePixelsAsShaped() {
        QFETCH(QFont, font);
        QFETCH(bool, plainHangul);
        QRandomGenerator rng(20270103);
        QStringList texts{QStringLiteral("서울특별시강남구테헤란로"),
                          QStringLiteral("시청 앞"),
                          QStringLiteral("약도 Map 123"),
                          QStringLiteral("AV To Wa, fi ffi"),
                          QStringLiteral("LT 7F Yy"),
                          QStringLiteral("3층 우체국 옆"),
                          QStringLiteral("가\t나"),
                          QStringLiteral("ㄱㄴ 한글 ᄒᆞᆫ"),
                          QStringLiteral("~!@#$%^&*()_+{}|:\"<>?")};
        for (int i = 0; i < 300; ++i)
            texts << Syllables(rng, 1 + rng.bounded(30), i % 2 == 1);
        int plain = 0, runs = 0;
        for (const QString& text : texts) {
            QVERIFY2(Drawn(font, text, false) == Drawn(font, text, true), qPrintable(text));
            QVERIFY2(Drawn(font, text, false, false) == Drawn(font, text, true, false),
                     qPrintable(text));
            plain += SkipsShaper(font, text) ? 1 : 0;
            runs += DrawnAsRun(font, text) ? 1 : 0;
        }
        // The path without the shaper was taken, where face and font allow it, for most texts,
        // and drawn as a glyph run unless the font draws lines.
        if (plainHangul)
            QVERIFY2(plain > 250, qPrintable(QString::number(plain)));
        else
            QCOMPARE(plain, 0);
        QCOMPARE(runs, font.underline() ? 0 : plain);
    }

    // What a shaper or a kerning pair would change is shaped: characters the face kerns,
    // characters outside Latin letters and Hangul syllables, characters the face lacks.
    void shapedWhereItMatters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::newRow("syllables") << QStringLiteral("우체국") << true;
        QTest::newRow("syllables and digits") << QStringLiteral("3층 우체국 옆 12") << true;
        QTest::newRow("a kerned pair") << QStringLiteral("AV") << false;
        QTest::newRow("a tab") << QStringLiteral("가\t나") << false;
        QTest::newRow("conjoining jamo") << QStringLiteral("ᄒᆞᆫ") << false;
        QTest::newRow("compatibility jamo") << QStringLiteral("ㄱㄴ") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void shapedWhereItMatters() {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QCOMPARE(SkipsShaper(QFont(QStringLiteral("NanumGothic"), 9), text), plain);
    }

    // Two fonts that differ only in the faces behind a missing first one are drawn in different
    // faces: what one allows says nothing of the other.
    void facesBehindAMissingOne() {
        QFont gothic(QStringLiteral("NanumGothic"), 10), dejaVu = gothic;
        gothic.setFamilies({QStringLiteral("No Such Face"), QStringLiteral("NanumGothic")});
        dejaVu.setFamilies({QStringLiteral("No Such Face"), QStringLiteral("DejaVu Sans")});
        const QString text = QStringLiteral("우체국 옆 12");
        QVERIFY(SkipsShaper(gothic, text));
        QVERIFY(!SkipsShaper(dejaVu, text));
        QVERIFY(Drawn(dejaVu, text, false) == Drawn(dejaVu, text, true));
    }
};

QTEST_MAIN(TstTextDrawing)
#include "tst_textdrawing.moc"
