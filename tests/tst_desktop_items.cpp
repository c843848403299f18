// A placed label dragged with the real mouse and the drag taken back with Ctrl+Z, on a real X
// server with a window manager: the undo of one item moves its row and its box back, and the
// window shows it there again.
#include "DesktopHarness.h"

#include <QDir>
#include <QImage>
#include <QtTest>

namespace {
// The text row's left and top, or nothing.
std::optional<QPoint> TextAt(const DesktopEditor& editor) {
    const std::vector<QStringList> texts = editor.TextRows();
    if (texts.empty()) return std::nullopt;
    return QPoint(texts.front()[3].toInt(), texts.front()[4].toInt());
}

// The window's pixels now, as the X server shows them.
QImage Shot(const XDesktop& desktop, qulonglong window, const QString& file) {
    desktop.Run("import", {"-window", QString::number(window), file});
    return QImage(file);
}

int DarkIn(const QImage& image, const QRect& r) {
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}
} // namespace

class TstDesktopItems : public QObject {
    Q_OBJECT
    XDesktop desktop;

private slots:
    void initTestCase() {
        const QString error = desktop.Start(true);
        if (!error.isEmpty()) QFAIL(qPrintable(error));
    }

    void dragThenUndo() {
        DesktopEditor editor(desktop);
        QVERIFY2(editor.Start().isEmpty(), "start");
        const QRect typed(60, 60, 120, 20);
        editor.TypeText(typed, "BANK");
        editor.Key("Return");
        QVERIFY(WaitUntil([&] { return TextAt(editor).has_value(); }));
        const QPoint placed = *TextAt(editor);
        editor.Key("Escape");
        const QImage before =
            Shot(desktop, editor.Window(), QDir::tempPath() + "/items-placed.png");
        // The label's ink, in the window's pixels.
        const QRect ink(typed.topLeft(), QSize(40, 14));
        QVERIFY(DarkIn(before, ink) > 0);

        editor.Drag(typed.left() + 4, typed.top() + 4, typed.left() + 124, typed.top() + 64);
        QVERIFY(WaitUntil([&] { return TextAt(editor) == placed + QPoint(120, 60); }));
        const QImage dragged =
            Shot(desktop, editor.Window(), QDir::tempPath() + "/items-dragged.png");
        QCOMPARE(DarkIn(dragged, ink), 0);
        QVERIFY(DarkIn(dragged, ink.translated(120, 60)) > 0);

        editor.Key("ctrl+z");
        QVERIFY(WaitUntil([&] { return TextAt(editor) == placed; }));
        QVERIFY(WaitUntil([&] {
            const QImage undone =
                Shot(desktop, editor.Window(), QDir::tempPath() + "/items-undone.png");
            return DarkIn(undone, ink) == DarkIn(before, ink) &&
                   DarkIn(undone, ink.translated(120, 60)) == 0;
        }));
    }
};

QTEST_MAIN(TstDesktopItems)
#include "tst_desktop_items.moc"
