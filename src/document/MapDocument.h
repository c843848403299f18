#pragma once
// The map being edited, apart from the window that shows it: its element store, the rows the
// pictures show (the baseline) and the undo history, what happened to it this run (the flags),
// the sequence counters, its picture files and the customer it belongs to.
#include "EditHistory.h"
#include "MapStore.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class MapDocument : public QObject {
    Q_OBJECT
public:
    explicit MapDocument(QObject* parent = nullptr);

    // The element store, and the rows of the last save or of the opening (none when the
    // start-up failed before them).
    MapStore MapData;
    std::optional<RowsSnapshot>& Baseline() { return m_baseline; }
    EditHistory& History() { return m_history; }
    const EditHistory& History() const { return m_history; }

    // The map differs from what its pictures show.
    bool IsChanged() const { return m_isChanged; }
    void SetChanged(bool changed);
    // Cleared and not saved since: the shut-down un-marks the rows unless a save purges them.
    bool IsCleared() const { return m_isCleared; }
    void SetCleared(bool cleared);
    // Saved during this run.
    bool IsSaved() const { return m_isSaved; }
    void SetSaved(bool saved);
    // Replaced by a paste during this run.
    bool IsPasted() const { return m_isPasted; }
    void SetPasted(bool pasted);
    // The stored map is on screen (start-up or a paste drew it). Without it a save would write
    // the blank canvas over the map's pictures.
    bool MapShown() const { return m_mapShown; }
    void SetMapShown(bool shown);

    // The last sequence number handed out, the stored map's last one and its live row count
    // at the opening, and the highest item box number handed out.
    std::int16_t CurSeq = 0;
    std::int16_t BaseSeq = 0;
    std::int32_t BaseCount = 0;
    std::int16_t CurPicIndex = 0;
    // The keys an item took (its sequence number, and its box number when it has one) go back
    // to the next item when the store refused its row, unless another item was handed out
    // since (a yield in between).
    void Keys_GiveBack(std::int16_t seq, std::optional<std::int16_t> picIndex = std::nullopt);

    QString MapFile;
    QString BackFile;
    // A save wrote the pictures under these names, its canonical ones.
    void Files_Saved(const QString& backFile, const QString& mapFile);

    // The customer's details to print, as the launcher wrote them for this run: read once at
    // start-up, since a launcher started for another customer meanwhile writes its own.
    QString CustName, CustPhone, CustAddr;

signals:
    // A flag changed (changed, cleared, saved, pasted, shown).
    void changed();
    // A save wrote the map's pictures: MapFile and BackFile name them.
    void saved();

private:
    // Sets a flag, and tells when it changed.
    void Flag_Set(bool& flag, bool value);

    std::optional<RowsSnapshot> m_baseline;
    EditHistory m_history;
    bool m_isChanged = false;
    bool m_isCleared = false;
    bool m_isSaved = false;
    bool m_isPasted = false;
    bool m_mapShown = false;
};
