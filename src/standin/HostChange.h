#pragma once

#include "standin/DrawingShape.h"

namespace tintwick {

// What changed in the stand-in host, for a program that shows it.
struct HostChange {
    enum class Kind {
        DocumentOpened,
        DocumentClosed,
        CurrentDocumentChanged,
        ShapeAdded,
        ShapeRemoved,
        ShapeChanged,  // fill, outline, name or bounds
        SelectionChanged,
        VisibilityChanged,
    };
    Kind kind{};
    DocumentId document = 0;  // 0 for VisibilityChanged
    ShapeId shape = 0;        // for the shape kinds only
};

}  // namespace tintwick
