#pragma once

#include <QString>

#include "automation/HostColor.h"
#include "standin/DrawingShape.h"

namespace tintwick {

// How the drawing host names shapes and colours to the user and to screen
// readers.

// "CMYK 0, 60, 100, 0", "Spot 1 (Spot Blue)", "Registration".
QString ColorText(const HostColor& color);
// "Fill: CMYK 0, 60, 100, 0", "Fill: none", "Fill: fountain, RGB ... to RGB ...".
QString FillText(const ShapeFill& fill);
// "Outline: RGB 0, 0, 0, width 2", "Outline: none".
QString OutlineText(const ShapeOutline& outline);
// "rectangle" or "ellipse".
QString KindText(ShapeKind kind);
// Text from a scene file (a shape's or a document's name) set among other
// text: line breaks and other control characters become spaces, and a text
// that holds right-to-left letters or direction controls is isolated
// (FSI ... PDI, its own isolates balanced), so that it cannot reorder the
// text around it. Other text comes back as it was.
QString EmbeddedText(const QString& text);
// The shape's name as EmbeddedText gives it, or "Unnamed rectangle" when it
// has none.
QString ShapeTitle(const Shape& shape);
// "Sun, ellipse. Fill: ... Outline: ..." on one line.
QString ShapeSummary(const Shape& shape);

}  // namespace tintwick
