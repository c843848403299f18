// Text items: placing the in-place box with a drag, the font lists, committing with Enter or a
// click elsewhere, input-method text, and the store refusing a text too long.
#include "Colors.h"
#include "EditorFixture.h"
#include "FrmMapProbe.h"
#include "Settings.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QtTest>

namespace {
// The box takes the focus only in the active window.
void Activate(QWidget* w) {
    // A failed check in this helper returns from the helper only. The calling test goes on and
    // meets the problem in its own checks.
    if (w->isActiveWindow()) return;
    // The extra window takes the activation first, so that giving it back to w is a real change of
    // active window. It lives on the stack and closes when the helper returns, by which time w is
    // active again.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(w->isActiveWindow());
}

// Chooses the text tool and drags the box open.
void OpenBox(EditorRun& run, QPoint from, QPoint to) {
    // Activation comes before the tool is chosen and the drag is made, because the box asks for
    // the focus when it opens and gets it only in an active window.
    Activate(run.w.get());
    run.w->tbrTool_ButtonClick(7);
    // QPoint::isNull is true when both coordinates are 0, so a target of (0, 0) takes the
    // hand-made release below, and a target such as (0, 5) still goes through Drag.
    if (!to.isNull()) {
        run.Drag(run.w->Picture1, from, to);
        return;
    }
    // QTest takes a release at (0, 0) for one at the centre: send that one as it is.
    QTest::mousePress(run.w->Picture1, Qt::LeftButton, Qt::NoModifier, from);
    // The left button is named as the one that changed, while the set of buttons still held is
    // empty, which is how Qt describes the end of a one-button drag.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0),
                        run.w->Picture1->mapToGlobal(QPointF(0, 0)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(run.w->Picture1, &release);
}

// Typed keys for plain text, an input-method commit for Hangul (QTest types ASCII only).
void Type(QLineEdit* box, const QString& text) {
    // A single character of 128 or above sends the whole string as one commit, so "시청 앞" arrives
    // in one event, its space included. An empty string counts as ASCII and types nothing.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// A stamp (box 1) and a bold 14-point text "약국" (box 2) on the untitled map.
FrmMap& OpenLabel(const TestEnv& env, EditorRun& run) {
    SeedDatabase(env, "00001",
                 {{.MSeq = 1, .MPriority = 9, .L = 40, .T = 40, .R = 65, .B = 65, .picIndex = 1},
                  {.MSeq = 2,
                   .MPriority = 7,
                   .L = 200,
                   .T = 150,
                   .R = 240,
                   .B = 170,
                   .MString = "약국",
                   .picIndex = 2,
                   .FontWidth = 14,
                   .FontType = "굵게",
                   .FontKind = "DejaVu Sans"}});
    FrmMap& w = run.Open();
    Activate(&w);
    return w;
}

std::optional<StoredRow> Row(const TestEnv& env, int seq) {
    for (const StoredRow& r : ReadRows(env, "00001"))
        if (r.MSeq == seq) return r;
    return std::nullopt;
}

bool HasInk(const QImage& img, QColor back) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) != back) return true;
    return false;
}

// A copy of an installed face under the family name "Plandra Two" whose OS/2 vendor bytes,
// the foundry fontconfig reports, are the given four letters. Font loaders do not check table
// checksums, and the new name is as long as the old one, so the tables keep their sizes.
QByteArray FaceOfFoundry(const QByteArray& font, const QByteArray& vendor) {
    QByteArray out = font;
    const auto u16 = [&](qsizetype at) { return (uchar(out[at]) << 8) | uchar(out[at + 1]); };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at)) << 16 | quint32(u16(at + 2)); };
    bool vendorSet = false, renamed = false;
    for (int i = 0, tables = out.size() >= 12 ? u16(4) : 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        const QByteArray tag = out.mid(entry, 4);
        const qsizetype offset = u32(entry + 8), length = u32(entry + 12);
        if (offset + length > out.size()) return {};
        if (tag == "OS/2" && length >= 62) {
            out.replace(offset + 58, 4, vendor);
            vendorSet = true;
        } else if (tag == "name") {
            const QByteArray from("DejaVu Sans"), to("Plandra Two");
            QByteArray names = out.mid(offset, length), wideFrom, wideTo;
            for (qsizetype c = 0; c < from.size(); ++c) {
                wideFrom += QByteArray(1, '\0') + from[c];
                wideTo += QByteArray(1, '\0') + to[c];
            }
            renamed = names.contains(wideFrom);
            names.replace(wideFrom, wideTo).replace(from, to);
            out.replace(offset, length, names);
        }
    }
    return vendorSet && renamed ? out : QByteArray();
}
} // namespace

class TstText : public QObject {
    Q_OBJECT
private slots:
    // The open lists show whole names, in a style that opens them as wide as their box and in
    // the one in use; the face list opens wider than its closed box.
    void fontListsShowWholeNames_data() {
        QTest::addColumn<QString>("style");
        QTest::newRow("default style") << QString();
        QTest::newRow("windows style") << QString("windows");
    }
    void fontListsShowWholeNames() {
        QFETCH(QString, style);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // setStyle does not take ownership, so the style is held here for as long as the lists use
        // it. It is declared after run and dies before the window does, which is why each list is
        // put back to the default style at the end of its turn.
        std::unique_ptr<QStyle> own(style.isEmpty() ? nullptr : QStyleFactory::create(style));
        for (QComboBox* list : w.Combo1) {
            if (own) list->setStyle(own.get());
            list->showPopup();
            QAbstractItemView* view = list->view();
            // The popup may need some turns of the event loop to appear, so this polls instead of
            // checking once. The widths below mean something only once it is laid out.
            QTRY_VERIFY(view->isVisible());
            QVERIFY(view->window()->width() >= list->width());
            for (int row = 0; row < list->count(); ++row) {
                const QString text = list->itemText(row);
                // The viewport is measured, not the view, so a frame or scroll bar does not count
                // as room for text. A name 100 pixels wide needs a viewport of at least 116.
                QVERIFY2(view->fontMetrics().horizontalAdvance(text) + 16 <=
                             view->viewport()->width(),
                         qPrintable(text));
            }
            list->hidePopup();
            if (own) list->setStyle(nullptr);
        }
    }

    // Families that several foundries offer are listed once under the name users know, not as
    // "C059 [urw]" and "C059 [UKWN]"; the position stored at shut-down selects that name again,
    // and the name draws in one of those faces.
    void faceListShowsFamilyNames() {
        // A family of two foundries of this test's own, as "Plandra Two [PLTA]" and
        // "Plandra Two [PLTB]", whatever fonts the machine has.
        const QString shared = QStringLiteral("Plandra Two");
        QFile source(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
        const QByteArray font = source.readAll();
        QList<int> added;
        const auto removeFaces = qScopeGuard([&] {
            for (int id : added)
                QFontDatabase::removeApplicationFont(id);
        });
        for (const char* vendor : {"PLTA", "PLTB"}) {
            const QByteArray face = FaceOfFoundry(font, vendor);
            QVERIFY(!face.isEmpty());
            added << QFontDatabase::addApplicationFontFromData(face);
            QVERIFY(added.back() >= 0);
        }
        const QStringList families = QFontDatabase::families();
        QVERIFY2(families.contains(shared + " [PLTA]") && families.contains(shared + " [PLTB]"),
                 qPrintable(families.join(", ")));

        TestEnv env;
        {
            EditorRun run(env);
            FrmMap& w = run.Open();
            QStringList entries;
            for (int i = 0; i < w.Combo1[0]->count(); ++i)
                entries << w.Combo1[0]->itemText(i);
            QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), entries.size());
            for (const QString& family : families) {
                const qsizetype bracket = family.lastIndexOf(" [");
                if (!family.endsWith(']') || bracket <= 0) continue;
                QVERIFY2(!entries.contains(family), qPrintable(family));
                QVERIFY2(entries.count(family.left(bracket)) == 1, qPrintable(family));
            }
            w.Combo1[0]->setCurrentText(shared);
            QCOMPARE(w.Combo1[0]->currentText(), shared);
            run.Close();
        }
        EditorRun again(env);
        FrmMap& w = again.Open();
        QCOMPARE(w.Combo1[0]->currentText(), shared);
        OpenBox(again, {10, 10}, {150, 30});
        // Qt may report the face drawn with its foundry: the name without it is the family.
        QString drawn = QFontInfo(w.Text1->font()).family();
        drawn.remove(QRegularExpression(QStringLiteral(" \\[[^\\]]*\\]$")));
        QCOMPARE(drawn, shared);
    }

    // The closed face list shows a name too long for it cut at a letter with an ellipsis, as a
    // box holding that shortened name shows it, and a name that fits whole; the tooltip is the
    // whole name.
    void closedFaceListShowsWholeOrElidedName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("long") << QString("NanumSquareRound Extra Wide Family");
        QTest::newRow("short") << QString("Serif");
    }
    void closedFaceListShowsWholeOrElidedName() {
        QFETCH(QString, name);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        QComboBox* list = w.Combo1[0];
        if (list->findText(name) < 0) list->addItem(name);
        list->setCurrentText(name);
        QCOMPARE(list->toolTip(), name);

        QStyleOptionComboBox opt;
        opt.initFrom(list);
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                          QStyle::SC_ComboBoxEditField, list);
        const QString shown =
            list->fontMetrics().elidedText(name, Qt::ElideRight, field.width() - 2);
        QCOMPARE(shown == name, name == "Serif");
        QComboBox plain(list->parentWidget());
        plain.setGeometry(list->geometry());
        plain.setFont(list->font());
        plain.addItem(shown);
        plain.show();
        QCOMPARE(list->grab().toImage(), plain.grab().toImage());
    }

    void placement_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("box");
        QTest::newRow("dragged up and left")
            << QPoint(40, 30) << QPoint(10, 20) << QRect(10, 20, 31, 11);
        QTest::newRow("dragged down and right")
            << QPoint(10, 20) << QPoint(40, 30) << QRect(10, 20, 31, 11);
        // A release at the very corner only moves the box, keeping its size.
        QTest::newRow("released at (0, 0)")
            << QPoint(25, 25) << QPoint(0, 0) << QRect(25, 25, 100, 20);
        QTest::newRow("a click") << QPoint(70, 80) << QPoint(70, 80) << QRect(70, 80, 1, 1);
        QTest::newRow("a tall drag")
            << QPoint(10, 20) << QPoint(60, 90) << QRect(10, 20, 51, 71);
    }
    void placement() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, box);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picFore->SetBackColor(0x0000FF);
        w.picBack->SetBackColor(0xFFFF00);
        const std::int16_t seq = w.Document().CurSeq, pic = w.Document().CurPicIndex;
        const QImage canvas = w.Picture1->Image();
        OpenBox(run, from, to);
        // Where the drag placed it, as wide, and never less than one line high.
        QCOMPARE(w.Text1->pos(), box.topLeft());
        // A one-pixel box has room for the caret.
        QVERIFY(w.Text1->width() >= box.width());
        if (box.width() > 10) QCOMPARE(w.Text1->width(), box.width());
        QCOMPARE(w.Text1->height(), std::max(box.height(), w.Text1->minimumSizeHint().height()));
        QVERIFY(w.Text1->height() > QFontMetrics(w.Text1->font()).height());
        QVERIFY(w.Text1->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Text1));
        QCOMPARE(w.Text1->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(w.Text1->palette().color(QPalette::Base), QColor(0, 255, 255));
        QCOMPARE(w.Document().CurSeq, std::int16_t(seq + 1));
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(pic + 1));
        QVERIFY(!FrmMapProbe::Of(w).IsArmed);
        QCOMPARE(w.Picture1->Image(), canvas);
        QVERIFY(run.dialogs.shown.empty());
    }

    // A click without a drag: the box grows to the right with the text, so the typed text, the
    // caret and the composition are seen while typing; the item keeps the size of its text.
    void clickedBoxShowsTheTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("composing");
        QTest::newRow("latin") << QString("Bus stop 7") << QString();
        QTest::newRow("hangul") << QString("시청 앞 버스정류소") << QString();
        QTest::newRow("hangul, composing") << QString("시청 앞 ") << QString("역");
    }
    void clickedBoxShowsTheTyping() {
        QFETCH(QString, typed);
        QFETCH(QString, composing);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.Combo1[2]->setCurrentText("14");
        OpenBox(run, {70, 80}, {70, 80});
        Type(w.Text1, typed);
        if (!composing.isEmpty()) {
            QInputMethodEvent compose(composing, {});
            QApplication::sendEvent(w.Text1, &compose);
        }
        const QString shown = typed + composing;
        const QFontMetrics fm(w.Text1->font());
        QCOMPARE(w.Text1->pos(), QPoint(70, 80));
        QVERIFY(w.Text1->height() > fm.height());
        QVERIFY2(w.Text1->width() > fm.horizontalAdvance(shown),
                 qPrintable(QString::number(w.Text1->width())));
        // Not scrolled: the caret stands after the whole text, inside the box.
        const int caret = w.Text1->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        QVERIFY2(caret >= fm.horizontalAdvance(typed) && caret < w.Text1->width(),
                 qPrintable(QString("caret at %1, box %2").arg(caret).arg(w.Text1->width())));
        // The last character is on screen.
        const QImage image = w.Text1->grab().toImage();
        const QColor base = w.Text1->palette().color(QPalette::Base);
        const int from = fm.horizontalAdvance(shown.chopped(1)) + 2;
        const int to = std::min(fm.horizontalAdvance(shown) + 2, image.width() - 2);
        QVERIFY(to > from);
        bool ink = false;
        for (int y = 1; y < image.height() - 1; ++y)
            for (int x = from; x < to; ++x)
                ink = ink || image.pixelColor(x, y).lightness() < base.lightness() - 100;
        QVERIFY(ink);

        if (!composing.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(composing);
            QApplication::sendEvent(w.Text1, &commit);
        }
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        const StoredRow& r = rows.front();
        QCOMPARE(r.MString, shown);
        const QFontMetrics stored((*w.Picture2)(w.Document().CurPicIndex).font());
        QCOMPARE(QRect(QPoint(r.L, r.T), QPoint(r.R, r.B)),
                 QRect(70, 80, stored.horizontalAdvance(shown) + 1, stored.height() + 1));
        QVERIFY(run.dialogs.shown.empty());
    }

    // While typing, a thin frame in a grey that stands out from the box's background shows
    // where the text goes; inside, the background is the swatch colour.
    void boxShowsItsFrame_data() {
        QTest::addColumn<int>("back");
        QTest::newRow("white background") << 0xFFFFFF;
        QTest::newRow("black background") << 0x000000;
    }
    void boxShowsItsFrame() {
        QFETCH(int, back);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.picBack->SetBackColor(back);
        OpenBox(run, {20, 20}, {120, 40});
        const QImage shown = w.Text1->grab().toImage();
        const QColor base = back ? Qt::white : Qt::black;
        // Nothing has been typed, so a point near the middle shows plain background. With a grab
        // of 101 by 21 pixels it is (50, 13).
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2 + 3), base);
        int frame = 0;
        // Counts the pixels of the top and bottom rows whose lightness, on a scale of 0 to 255, is
        // more than 100 away from the background. On white they must be darker than 155, on black
        // lighter than 100.
        for (int x = 0; x < shown.width(); ++x)
            for (int y : {0, shown.height() - 1})
                frame += std::abs(shown.pixelColor(x, y).lightness() - base.lightness()) > 100;
        // The two rows give twice the width in samples, and a third of the width is enough. For a
        // grab 101 wide that is 33 of 202, so the frame need not be an unbroken line.
        QVERIFY2(frame >= shown.width() / 3, qPrintable(QString::number(frame)));
    }

    // Enter on an empty box, or Escape whatever was typed: nothing is stored, the tool is armed.
    void emptyCommit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::newRow("enter, nothing typed") << QString() << int(Qt::Key_Return);
        QTest::newRow("escape, nothing typed") << QString() << int(Qt::Key_Escape);
        QTest::newRow("escape, text typed") << QString("Bus 7") << int(Qt::Key_Escape);
        QTest::newRow("escape, Hangul typed") << QString("시청 앞") << int(Qt::Key_Escape);
    }
    void emptyCommit() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {20, 20}, {120, 40});
        Type(w.Text1, typed);
        QTest::keyClick(w.Text1, Qt::Key(key));
        QVERIFY(!w.Text1->isVisible());
        QVERIFY(w.Text1->text().isEmpty());
        QVERIFY(run.dialogs.shown.empty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Picture1));
        QVERIFY(FrmMapProbe::Of(w).IsArmed);
        QVERIFY(w.Picture2->Indexes().empty());
        QVERIFY(ReadRows(env, "00001").empty());
        // The box number is used up all the same.
        QCOMPARE(w.Document().CurPicIndex, std::int16_t(1));
        QVERIFY(w.tbrButton[7]->isChecked());
        // Armed: the next drag opens a new, empty box.
        run.Drag(w.Picture1, {30, 60}, {130, 80});
        QVERIFY(w.Text1->isVisible());
        QVERIFY(w.Text1->text().isEmpty());
        QCOMPARE(w.Text1->pos(), QPoint(30, 60));
    }

    void commit_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("text");
        QTest::newRow("regular") << 0 << "9" << false << false << "Map 1";
        QTest::newRow("italic") << 1 << "12" << false << true << "시청 앞";
        QTest::newRow("bold") << 2 << "14" << true << false << "Bus 7";
        QTest::newRow("bold italic") << 3 << "20" << true << true << "역";
    }
    void commit() {
        QFETCH(int, style);
        QFETCH(QString, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, text);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        w.Combo1[1]->setCurrentIndex(style);
        w.Combo1[2]->setCurrentText(size);
        w.picFore->SetBackColor(0x0000FF);
        w.picBack->SetBackColor(0xCCFFFF);
        OpenBox(run, {30, 40}, {200, 60});
        const std::int16_t seq = w.Document().CurSeq;
        QCOMPARE(w.Text1->font().bold(), bold);
        QCOMPARE(w.Text1->font().italic(), italic);
        Type(w.Text1, text);
        QCOMPARE(w.Text1->text(), text);
        QTest::keyClick(w.Text1, Qt::Key_Return);

        QVERIFY(!w.Text1->isVisible());
        QVERIFY(w.Text1->text().isEmpty());
        QVERIFY(FrmMapProbe::Of(w).IsArmed);
        QCOMPARE(FrmMapProbe::Of(w).CurTool, std::uint8_t(7));
        ItemBox& box = (*w.Picture2)(w.Document().CurPicIndex);
        QVERIFY(box.isVisible());
        QCOMPARE(box.BorderStyle(), 0);
        QCOMPARE(box.font().bold(), bold);
        QCOMPARE(box.font().italic(), italic);
        QCOMPARE(box.font().pointSize(), size.toInt());
        // Exactly as large as the text in that font, at the text box's corner.
        QFont font(w.Combo1[0]->currentText(), size.toInt());
        font.setBold(bold);
        font.setItalic(italic);
        const QFontMetrics m(font);
        QCOMPARE(box.geometry(), QRect(30, 40, m.horizontalAdvance(text), m.height()));
        QVERIFY(HasInk(box.Image(), QColor(255, 255, 204)));

        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        const StoredRow& r = rows.front();
        QCOMPARE(r.MSeq, int(seq));
        QCOMPARE(r.MPriority, 7);
        QCOMPARE(QRect(QPoint(r.L, r.T), QPoint(r.R, r.B)),
                 QRect(QPoint(30, 40), box.geometry().bottomRight() + QPoint(1, 1)));
        QCOMPARE(r.MString, text);
        QCOMPARE(r.picIndex, int(w.Document().CurPicIndex));
        QCOMPARE(r.Fore, 0x0000FF);
        QCOMPARE(r.Back, 0xCCFFFF);
        QCOMPARE(r.Width, 0);
        QCOMPARE(r.FontWidth, size.toInt());
        QCOMPARE(r.FontType, w.Combo1[1]->currentText());
        QCOMPARE(r.FontKind, w.Combo1[0]->currentText());
        QVERIFY(!r.IsDelete);
        QVERIFY(run.dialogs.shown.empty());
    }

    // A click on the canvas commits too, and the same press starts the next box.
    void clickElsewhereCommits() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {100, 30});
        QTest::keyClicks(w.Text1, "one");
        run.Drag(w.Picture1, {10, 100}, {100, 120});
        // Only the first text has a row. The second box is open and nothing has ended its typing
        // yet.
        QCOMPARE(ReadRows(env, "00001").size(), std::size_t(1));
        QVERIFY(w.Text1->isVisible());
        QCOMPARE(w.Text1->pos(), QPoint(10, 100));
    }

    // Buttons, tool buttons and swatches take no focus on a click: the text being typed is
    // committed before the control acts, so a save has it in the picture and a close keeps it.
    void controlClickCommitsFirst_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("save") << "btnSave";
        QTest::newRow("close") << "btnExit";
        QTest::newRow("print preview") << "btnPrint";
        QTest::newRow("line tool") << "tbrTool_1";
        QTest::newRow("stamp") << "tbrTool_9";
        QTest::newRow("fore swatch") << "picFore";
        QTest::newRow("face list") << "Combo1_0";
        QTest::newRow("line width") << "txtinput";
    }
    void controlClickCommitsFirst() {
        QFETCH(QString, control);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {40, 50}, {200, 70});
        QTest::keyClicks(w.Text1, "WWW");
        auto* target = w.findChild<QWidget*>(control);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());

        const auto rows = ReadRows(env, "00001");
        QVERIFY(!rows.empty());
        const StoredRow& r = rows.front();
        QCOMPARE(r.MPriority, 7);
        QCOMPARE(r.MString, QString("WWW"));
        QVERIFY(!w.Text1->isVisible());
        QVERIFY(w.Text1->text().isEmpty());
        if (control == "btnSave") {
            const QImage map(w.Document().MapFile);
            QVERIFY(!map.isNull());
            QVERIFY(HasInk(map.copy(QRect(QPoint(r.L, r.T), QPoint(r.R - 1, r.B - 1))),
                           QColor(Qt::white)));
        }
        for (const auto& shown : run.dialogs.shown)
            QVERIFY2(!shown.request.text.startsWith(QStringLiteral("오류")),
                     qPrintable(shown.request.text));
    }

    // The clicks are watched whenever the text box is on screen: also for the second text, after
    // the first one was committed and the box hidden.
    void clicksWatchedWhileTyping() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        auto* lineTool = w.findChild<QWidget*>("tbrTool_1");
        QVERIFY(lineTool);
        OpenBox(run, {40, 50}, {200, 70});
        QTest::keyClicks(w.Text1, "AB");
        QTest::mouseClick(lineTool, Qt::LeftButton, Qt::NoModifier, lineTool->rect().center());
        QCOMPARE(ReadRows(env, "00001").size(), std::size_t(1));
        // The line tool is now the chosen one, so OpenBox has to pick the text tool again. The
        // second box lies 100 pixels lower, clear of the first text.
        OpenBox(run, {40, 150}, {200, 170});
        QTest::keyClicks(w.Text1, "CD");
        QTest::mouseClick(lineTool, Qt::LeftButton, Qt::NoModifier, lineTool->rect().center());
        const auto rows = ReadRows(env, "00001");
        // Two rows mean that each click committed once: the first text was not stored again with
        // the second.
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows.back().MString, QString("CD"));
    }

    // Only committed input-method text is text; the composition is shown, not stored.
    void inputMethodCommit() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        // Qt delivers input-method text only to widgets with this attribute, and events sent by
        // hand would not reveal that it was missing.
        QVERIFY(w.Text1->testAttribute(Qt::WA_InputMethodEnabled));
        OpenBox(run, {10, 10}, {150, 30});
        // This event carries only composition text and no commit string, as an input method sends
        // while a syllable is still being built.
        QInputMethodEvent compose("지", {});
        QApplication::sendEvent(w.Text1, &compose);
        QVERIFY(w.Text1->text().isEmpty());
        QCOMPARE(w.Text1->inputMethodQuery(Qt::ImSurroundingText).toString(), QString());
        QInputMethodEvent commit;
        commit.setCommitString("지도");
        QApplication::sendEvent(w.Text1, &commit);
        // The commit replaces the composition. The result is the two syllables sent, without the
        // composed one in front of them.
        QCOMPARE(w.Text1->text(), QString("지도"));
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.front().MString, QString("지도"));
    }

    // A click elsewhere while a syllable is still composed commits it once, to the text it was
    // typed in. An input method that commits the composition again when the click resets it
    // (ibus's Hangul engine) sends that copy to the box the click opens: it stays empty.
    void clickCommitsCompositionOnce_data() {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("composing");
        QTest::newRow("안녕") << "안"
                              << "녕";
        QTest::newRow("한글") << "한"
                              << "글";
    }
    void clickCommitsCompositionOnce() {
        QFETCH(QString, committed);
        QFETCH(QString, composing);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {10, 10});
        QInputMethodEvent typed(composing, {});
        typed.setCommitString(committed);
        QApplication::sendEvent(w.Text1, &typed);
        run.Drag(w.Picture1, {40, 120}, {40, 120});
        QCOMPARE(w.Text1->pos(), QPoint(40, 120));
        QInputMethodEvent echo;
        echo.setCommitString(composing);
        QApplication::sendEvent(QApplication::focusObject(), &echo);
        QCOMPARE(w.Text1->text(), QString());
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.front().MString, committed + composing);
        // The copy is dropped once: typed again in the new box, the syllable is text.
        OpenBox(run, {10, 60}, {10, 60});
        QApplication::sendEvent(w.Text1, &echo);
        QCOMPARE(w.Text1->text(), composing);
    }

    // A double click on a placed text opens the box over it: its text with the caret at the end,
    // its face, size and style, its colours, the keyboard focus.
    void correctOpensOverTheText() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenLabel(env, run);
        const ItemBox& box = (*w.Picture2)(2);
        QTest::mouseDClick(w.Picture1, Qt::LeftButton, {}, box.geometry().center());
        QTRY_VERIFY(w.Text1->isVisible());
        QCOMPARE(w.Text1->text(), QString("약국"));
        QCOMPARE(w.Text1->cursorPosition(), 2);
        QCOMPARE(w.Text1->pos(), box.pos());
        QCOMPARE(w.Text1->font().family(), QString("DejaVu Sans"));
        QCOMPARE(w.Text1->font().pointSize(), 14);
        QVERIFY(w.Text1->font().bold());
        QVERIFY(!w.Text1->font().italic());
        QCOMPARE(w.Text1->palette().color(QPalette::Base), box.BackColor());
        QCOMPARE(w.Text1->palette().color(QPalette::Text), box.ForeColor());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Text1));
        QVERIFY(run.dialogs.shown.empty());
    }

    // Only without a drawing tool armed, and only on a text.
    void correctNeedsTextWithoutTool_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("box");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no tool, text") << 0 << 2 << true;
        QTest::newRow("no tool, stamp") << 0 << 1 << false;
        QTest::newRow("line tool armed") << 1 << 2 << false;
        QTest::newRow("rectangle drawn") << 3 << 2 << true;
    }
    void correctNeedsTextWithoutTool() {
        QFETCH(int, tool);
        QFETCH(int, box);
        QFETCH(bool, opens);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenLabel(env, run);
        if (tool != 0) w.tbrTool_ButtonClick(tool);
        // A rectangle takes the armed rectangle tool's one figure.
        if (tool == 3) run.Drag(w.Picture1, {300, 20}, {400, 80});
        const std::size_t rows = ReadRows(env, "00001").size();
        QTest::mouseDClick(w.Picture1, Qt::LeftButton, {}, (*w.Picture2)(box).geometry().center());
        QTest::qWait(50);
        QCOMPARE(w.Text1->isVisible(), opens);
        QCOMPARE(ReadRows(env, "00001").size(), rows);
    }

    // The corrected text goes into the item's row, its box as large as the text and drawn again
    // in place, one undo step; Escape keeps it; an emptied text deletes the item; the box holds
    // 30 characters; a syllable composed at the click is committed once.
    void correctLabel_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stored"); // null: the item is deleted
        QTest::newRow("Enter") << "Enter"
                               << "Bank";
        QTest::newRow("click elsewhere") << "click"
                                         << "Bank";
        QTest::newRow("Escape") << "Escape"
                                << "약국";
        QTest::newRow("emptied") << "empty" << QString();
        QTest::newRow("30 characters") << "long" << QString("약국") + QString(28, 'x');
        QTest::newRow("composing at the click") << "compose"
                                                << "은행";
    }
    void correctLabel() {
        QFETCH(QString, how);
        QFETCH(QString, stored);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = OpenLabel(env, run);
        const StoredRow before = *Row(env, 2);
        const QSize boxBefore = (*w.Picture2)(2).size();
        w.Text_Edit(2);
        QVERIFY(w.Text1->isVisible());
        if (how == "Enter" || how == "click" || how == "Escape") {
            w.Text1->selectAll();
            QTest::keyClicks(w.Text1, "Bank");
        } else if (how == "empty") {
            QTest::keyClick(w.Text1, Qt::Key_Backspace);
            QTest::keyClick(w.Text1, Qt::Key_Backspace);
        } else if (how == "long") {
            QTest::keyClicks(w.Text1, QString(40, 'x'));
        } else {
            w.Text1->selectAll();
            QInputMethodEvent typed("행", {});
            typed.setCommitString("은");
            QApplication::sendEvent(w.Text1, &typed);
        }
        if (how == "click" || how == "compose")
            run.Drag(w.Picture1, {400, 280}, {400, 280});
        else
            QTest::keyClick(w.Text1, how == "Escape" ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(!w.Text1->isVisible());
        QVERIFY2(run.dialogs.shown.empty(), qPrintable(run.dialogs.LastText()));

        const StoredRow after = *Row(env, 2);
        QVERIFY(!Row(env, 1)->IsDelete);
        int texts = 0;
        for (const StoredRow& r : ReadRows(env, "00001"))
            texts += r.MPriority == 7;
        QCOMPARE(texts, 1);
        if (stored.isNull()) {
            QVERIFY(after.IsDelete);
            QVERIFY(!w.Picture2->Exists(2));
        } else {
            QVERIFY(!after.IsDelete);
            QCOMPARE(after.MString, stored);
            QCOMPARE(QPoint(after.L, after.T), QPoint(before.L, before.T));
            const ItemBox& box = (*w.Picture2)(2);
            QCOMPARE(box.pos(), QPoint(before.L, before.T));
            if (stored != before.MString) {
                QCOMPARE(box.width(), QFontMetrics(box.font()).horizontalAdvance(stored));
                QCOMPARE(QSize(after.R - after.L, after.B - after.T), box.size());
            } else {
                QCOMPARE(box.size(), boxBefore);
            }
            QVERIFY(HasInk(box.Image(), box.BackColor()));
        }
        QCOMPARE(w.Document().History().Count(), std::size_t(how == "Escape" ? 0 : 1));
        if (how == "Escape") return;

        w.mnuUndo->trigger();
        const StoredRow undone = *Row(env, 2);
        QCOMPARE(undone.MString, before.MString);
        QVERIFY(!undone.IsDelete);
        QCOMPARE(QSize(undone.R - undone.L, undone.B - undone.T), boxBefore);
        QCOMPARE((*w.Picture2)(2).size(), boxBefore);
        w.mnuRedo->trigger();
        QCOMPARE(Row(env, 2)->MString, after.MString);
        QCOMPARE(Row(env, 2)->IsDelete, after.IsDelete);
        QCOMPARE(w.Picture2->Exists(2), !stored.isNull());
    }

    // A text placed in the swatches' colours keeps them when corrected, and its undo shows the
    // old text in them again.
    void correctKeepsColours() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        const QColor back(255, 255, 160), fore(0, 0, 160);
        w.picBack->SetBackColor(FromQColor(back));
        w.picFore->SetBackColor(FromQColor(fore));
        OpenBox(run, {40, 40}, {160, 60});
        QTest::keyClicks(w.Text1, "Bank");
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const int n = w.Document().CurPicIndex;
        const QImage placed = (*w.Picture2)(n).Image().convertToFormat(QImage::Format_RGB32);
        w.tbrTool_ButtonClick(9);
        w.Text_Edit(n);
        QCOMPARE(w.Text1->palette().color(QPalette::Base), back);
        QTest::keyClicks(w.Text1, "s");
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const ItemBox& box = (*w.Picture2)(n);
        QCOMPARE(box.BackColor(), back);
        QCOMPARE(box.ForeColor(), fore);
        QCOMPARE(box.Image().pixelColor(0, 0), back);
        w.mnuUndo->trigger();
        QCOMPARE((*w.Picture2)(n).Image().convertToFormat(QImage::Format_RGB32), placed);
    }

    // The window losing activation (a dialog, another window) is not the end of typing.
    void deactivationDoesNotCommit() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {150, 30});
        QTest::keyClicks(w.Text1, "abc");
        // When its window stops being active the box loses the keyboard focus too, so a loss of
        // focus alone must not be taken as the end of typing.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(w.Text1->isVisible());
        QVERIFY(ReadRows(env, "00001").empty());
        Activate(&w);
        // Once the window is active again the focus must be back in the box without a click, so
        // that typing can go on and Enter reaches it.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Text1));
        QTest::keyClick(w.Text1, Qt::Key_Return);
        QCOMPARE(ReadRows(env, "00001").size(), std::size_t(1));
    }

    // The box takes the characters a text item holds, no more, however they come.
    void atMostThirtyCharacters_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::newRow("typed") << "typed" << QString(31, 'x');
        QTest::newRow("composed Hangul") << "composed" << QString(31, QChar(0xAC00));
        QTest::newRow("set") << "set" << QString(40, 'y');
        QTest::newRow("pasted") << "pasted" << QString(35, 'z');
    }
    void atMostThirtyCharacters() {
        QFETCH(QString, way);
        QFETCH(QString, text);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {300, 30});
        if (way == "typed") {
            QTest::keyClicks(w.Text1, text);
        } else if (way == "composed") {
            for (QChar c : text) {
                QInputMethodEvent commit;
                commit.setCommitString(c);
                QApplication::sendEvent(w.Text1, &commit);
            }
        } else if (way == "set") {
            w.Text1->setText(text);
        } else {
            QApplication::clipboard()->setText(text);
            w.Text1->paste();
        }
        QCOMPARE(w.Text1->text(), text.left(30));
        QTest::keyClick(w.Text1, Qt::Key_Return);
        QVERIFY(run.dialogs.shown.empty());
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.front().MString, text.left(30));
    }

    // A text item is one line: a paste of several lines joins them with spaces, and the item
    // shows every character.
    void pasteBecomesOneLine_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("line feed") << "시청\n앞" << "시청 앞";
        QTest::newRow("CR LF") << "Bus\r\nstop" << "Bus stop";
        QTest::newRow("tab and form feed") << "a\tb\fc" << "a b c";
        QTest::newRow("line separator") << QString("x") + QChar(0x2028) + "y" << "x y";
        QTest::newRow("more lines than fit")
            << QString(20, 'a') + "\n" + QString(20, 'b') << QString(20, 'a') + " " +
                                                                 QString(9, 'b');
    }
    void pasteBecomesOneLine() {
        QFETCH(QString, pasted);
        QFETCH(QString, stored);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {10, 10});
        QApplication::clipboard()->setText(pasted);
        w.Text1->paste();
        QCOMPARE(w.Text1->text(), stored);
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows.front().MString, stored);
        ItemBox& box = (*w.Picture2)(w.Document().CurPicIndex);
        QCOMPARE(box.width(), QFontMetrics(box.font()).horizontalAdvance(stored));
        QVERIFY(run.dialogs.shown.empty());
    }

    // A size that is not a number fails the commit under the error convention.
    void badSizeFailsCommit() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {300, 30});
        QTest::keyClicks(w.Text1, "abc");
        w.Combo1[2]->setCurrentText("big");
        QTest::keyClick(w.Text1, Qt::Key_Return);
        QCOMPARE(run.dialogs.shown.size(), std::size_t(1));
        QVERIFY(run.dialogs.LastText().startsWith("오류 번호 : 13\n\r오류 내용 : "));
        QCOMPARE(GetSetting("환경설정", "OccurErr"), QString("1"));
        QVERIFY(ReadRows(env, "00001").empty());
        QVERIFY(!w.Text1->isVisible());
        QCOMPARE(w.Text1->text(), QString("abc"));
        QVERIFY(!FrmMapProbe::Of(w).IsArmed);
    }

    // A stamp placed while the box is open does not change what the text is stored as.
    void stampWhileTyping() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {150, 30});
        const std::int16_t seq = w.Document().CurSeq, pic = w.Document().CurPicIndex;
        QTest::keyClicks(w.Text1, "abc");
        w.tbrTool_ButtonClick(9);
        QTest::keyClick(w.Text1, Qt::Key_Return);
        const auto rows = ReadRows(env, "00001");
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows[0].MSeq, int(seq));
        QCOMPARE(rows[0].MPriority, 7);
        QCOMPARE(rows[0].MString, QString("abc"));
        QCOMPARE(rows[0].picIndex, int(pic));
        QCOMPARE(rows[1].MPriority, 9);
        QCOMPARE(rows[1].picIndex, pic + 1);
        QVERIFY((*w.Picture2)(pic).isVisible());
        QVERIFY(run.dialogs.shown.empty());
    }

    void liveFontChanges_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::newRow("size") << 2 << "16" << false << 16 << false << false;
        QTest::newRow("size while loading") << 2 << "16" << true << 9 << false << false;
        QTest::newRow("size being typed") << 2 << "1x" << false << 9 << false << false;
        QTest::newRow("size zero") << 2 << "0" << false << 9 << false << false;
        QTest::newRow("bold") << 1 << "굵게" << false << 9 << true << false;
        QTest::newRow("italic") << 1 << "기울임꼴" << false << 9 << false << true;
        QTest::newRow("bold while loading") << 1 << "굵게" << true << 9 << false << false;
    }
    void liveFontChanges() {
        QFETCH(int, list);
        QFETCH(QString, value);
        QFETCH(bool, loading);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {150, 30});
        FrmMapProbe::Of(w).IsLoading = loading;
        if (list == 2)
            w.Combo1[2]->setEditText(value);
        else
            w.Combo1[1]->setCurrentText(value);
        QCOMPARE(w.Text1->font().pointSize(), points);
        QCOMPARE(w.Text1->font().bold(), bold);
        QCOMPARE(w.Text1->font().italic(), italic);
        QVERIFY(w.Text1->isVisible());
        QVERIFY(run.dialogs.shown.empty());
    }

    void liveFaceChange() {
        TestEnv env;
        EditorRun run(env);
        FrmMap& w = run.Open();
        OpenBox(run, {10, 10}, {150, 30});
        const int dejavu = w.Combo1[0]->findText("DejaVu Sans");
        // findText gives -1 for a face that is not listed, so this test needs DejaVu Sans on the
        // machine that runs it.
        QVERIFY(dejavu >= 0);
        w.Combo1[0]->setCurrentIndex(dejavu);
        QCOMPARE(w.Text1->font().family(), QString("DejaVu Sans"));
    }
};

// Supplies a main function that creates the QApplication the widgets need and runs the slots. The
// moc output is included after it because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TstText)
#include "tst_text.moc"
