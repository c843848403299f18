// The floor of the complete map, built by the same CMake: one widget of the editor's size that
// reads the map's rows from its file (SQLite directly, once) and paints them in its paint
// event, the labels in their fonts and the stamps from one picture of each kind. It reports its
// first paint the way plandra-bench-editor does.
//   floor_map DATABASE STAMP_FOLDER
#include "FloorReport.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <sqlite3.h>

#include <map>
#include <vector>

namespace {
// Kind 7 is a label and uses every field; any other kind is a picture and leaves text and font at
// their defaults.
struct Item {
    QRect rect;
    int kind = 0;
    QString text;
    QFont font;
};

class Map : public QWidget {
public:
    // All rows are read here, so painting works from memory alone. If the file can't be opened or
    // the query doesn't compile, the list stays empty and the window still paints white and
    // reports.
    Map(const char* database, const QString& stamps) : m_stamps(stamps) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(database, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "SELECT MLeft, MTop, MRight, MBottom, MPriority, MString, "
                               "FontWidth, FontKind FROM MapInfo WHERE IsDelete = 0 ORDER BY MSeq",
                               -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                Item it;
                const int l = sqlite3_column_int(st, 0), t = sqlite3_column_int(st, 1);
                it.kind = sqlite3_column_int(st, 4);
                if (it.kind == 7) {
                    // The stored right and bottom lie just outside the box, while a QRect built
                    // from two points includes both. Left 10 and right 60 give the points 10 and
                    // 59, a width of 50.
                    it.rect = QRect(QPoint(l, t), QPoint(sqlite3_column_int(st, 2) - 1,
                                                         sqlite3_column_int(st, 3) - 1));
                    // The text must be copied now: SQLite's pointer is good only until the next
                    // step or finalize.
                    it.text = QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 5)));
                    it.font = QFont(QString::fromUtf8(
                                        reinterpret_cast<const char*>(sqlite3_column_text(st, 7))),
                                    sqlite3_column_int(st, 6));
                } else {
                    it.rect = QRect(l, t, 25, 25);
                }
                m_items.push_back(std::move(it));
            }
        }
        // Both calls run on failure too: they accept null, and a failed open can still leave a
        // handle that must be closed.
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        for (const Item& it : m_items) {
            if (!it.rect.intersects(e->rect())) continue;
            if (it.kind == 7) {
                // The white box hides whatever lies beneath, so the painting order, which is MSeq
                // order, decides what is seen.
                p.fillRect(it.rect, Qt::white);
                p.setFont(it.font);
                p.setPen(Qt::black);
                p.drawText(it.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, it.text);
            } else {
                p.drawImage(it.rect.topLeft(), Stamp(it.kind));
            }
        }
        // Reported after the items are drawn, and once only; later repaints skip it.
        if (!m_reported) {
            m_reported = true;
            FloorReport_Shown(this);
        }
    }

private:
    // Loads a picture at the first use of its kind: kind 3 reads 1003.bmp. A file that can't be
    // read is kept as a null image, which draws nothing and is not tried again. The reference
    // stays valid because a std::map does not move its elements.
    const QImage& Stamp(int kind) {
        auto it = m_pictures.find(kind);
        if (it == m_pictures.end())
            it = m_pictures.emplace(kind, QImage(m_stamps + QString("/%1.bmp").arg(kind + 1000)))
                     .first;
        return it->second;
    }
    QString m_stamps;
    std::vector<Item> m_items;
    std::map<int, QImage> m_pictures;
    bool m_reported = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    app.setFont(QFont(QStringLiteral("NanumGothic"), 9));
    Map w(argv[1], QString::fromLocal8Bit(argv[2]));
    w.resize(561, 387);
    w.show();
    return app.exec();
}
