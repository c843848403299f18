#pragma once
// The editor's undo history: one list of steps, each the pixels a stroke changed on the canvas
// and the rows an edit changed, as they were before and after it. "Changed" follows the list:
// back at the position of the last save, the map is what its pictures show.
#include "ItemBox.h"
#include "clsMapInfo.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <vector>

// The pixels of the canvas that differ between two images of it, before and after. Only the
// rectangle around the changed pixels is kept, and in it only the changed pixels (the others
// stored as 0, which a canvas pixel never is, and compressed away).
class CanvasPatch {
public:
    // Nothing when the two images are the same.
    static std::optional<CanvasPatch> Between(const QImage& before, const QImage& after);
    enum class Side { Before, After };
    // Writes the changed pixels as they were on that side; the others stay as they are.
    void Apply(QImage& image, Side side) const;
    QRect Rect() const { return m_rect; }
    std::size_t Bytes() const { return std::size_t(m_before.size() + m_after.size()); }

private:
    QRect m_rect;
    QByteArray m_before, m_after;
};

struct EditStep {
    std::optional<CanvasPatch> canvas;
    std::vector<RowChange> rows;
    // A clear pending before and after the step.
    bool clearedBefore = false, clearedAfter = false;
    // What the boxes of the changed rows showed before and after the step, by box number: a
    // box built again from its row would show a text over the canvas's colour instead.
    std::map<std::int16_t, ItemLook> looksBefore, looksAfter;
    std::size_t Bytes() const;
};

class EditHistory {
public:
    // At least this many steps are kept, more while they take little memory.
    static constexpr std::size_t kMinSteps = 100;
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = 16u << 20;

    // A new step drops the steps that could be redone.
    void Push(EditStep step);
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    // The step an undo takes back, or a redo makes again; Undone and Redone move past it once
    // it is applied.
    const EditStep& ToUndo() const { return m_steps[m_done - 1]; }
    const EditStep& ToRedo() const { return m_steps[m_done]; }
    void Undone() { --m_done; }
    void Redone() { ++m_done; }
    // The map as it stands is what was saved (or opened).
    void MarkClean() { m_clean = m_done; }
    bool IsClean() const { return m_clean == m_done; }
    // Starts again with nothing to undo, the map as it stands being the clean state.
    void Reset();
    std::size_t Count() const { return m_steps.size(); }
    std::size_t Bytes() const { return m_bytes; }

private:
    std::deque<EditStep> m_steps;
    std::size_t m_done = 0;
    // The position that is clean; none once it was dropped from the list.
    std::optional<std::size_t> m_clean = 0;
    std::size_t m_bytes = 0;
};
