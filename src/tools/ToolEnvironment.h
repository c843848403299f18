#pragma once
// What a drawing tool may reach of the editor: the canvas it paints on, the eraser's pointer,
// the gesture in progress, the armed tool, the pen's width and fill colour, and the map's
// changed flag. The window implements it; a tool never sees the window itself.
#include "Gesture.h"

#include <QColor>
#include <QPoint>

class CanvasShape;
class Surface;

class ToolEnvironment {
public:
    virtual Surface& Canvas() = 0;
    // Paints what was drawn on the canvas since the last time.
    virtual void Canvas_Refresh() = 0;
    // Inside the canvas, and neither a child widget nor a shown item at this pixel.
    virtual bool Canvas_OwnPixel(QPoint p) const = 0;
    // The mouse pointer is on one of the canvas's own pixels.
    virtual bool Canvas_PointerOver() const = 0;
    virtual CanvasShape& EraserPointer() = 0;

    virtual Gesture& Stroke() = 0;
    // The armed tool (CurTool): 1 line, 2 dotted line, 3 rectangle, 4 circle, 5 and 6 filled,
    // 7 text, 8 eraser; and whether it still draws (a one-shot figure disarms it).
    virtual int Tool() const = 0;
    virtual bool Armed() const = 0;
    virtual void Disarm() = 0;
    // The line-width box as a pen width; raises for a text that is no width.
    virtual int LineWidth() const = 0;
    // What a filled figure is filled with: the background swatch's colour.
    virtual QColor FillColor() const = 0;
    // The canvas now differs from the background picture.
    virtual void Map_Changed() = 0;

protected:
    ~ToolEnvironment() = default;
};
