#pragma once
// What a drawing tool may reach of the editor: the canvas it paints on, its cursor, the
// eraser's pointer and timer, the gesture in progress, the armed tool, the pen's width and fill
// colour, and the map's changed flag. The window implements it; a tool never sees the window
// itself.
#include "Gesture.h"
#include "ToolChoice.h"

#include <QColor>
#include <QPoint>
#include <Qt>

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
    virtual void Canvas_Cursor(Qt::CursorShape shape) = 0;
    virtual CanvasShape& EraserPointer() = 0;
    // The timer that keeps the eraser's pointer to the mouse pointer's place (Pointer_Check).
    virtual void Eraser_Timer(bool on) = 0;

    virtual Gesture& Stroke() = 0;
    virtual ToolChoice& Choice() = 0;
    // The line-width box as a pen width; raises for a text that is no width.
    virtual int LineWidth() const = 0;
    // What a filled figure is filled with: the background swatch's colour.
    virtual QColor FillColor() const = 0;
    // The canvas now differs from the background picture.
    virtual void Map_Changed() = 0;

protected:
    ~ToolEnvironment() = default;
};
