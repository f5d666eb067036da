#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FakeEditor.h"
#include "RecordingHost.h"
#include "exchange/ColorExchange.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"

namespace tintwick::test {

inline Shape UniformShape(HostColor fill, HostColor outline = RgbColor(0, 0, 0),
                          std::int32_t outlineKind = kOutlineSolid) {
    Shape shape;
    shape.bounds = {10, 10, 100, 50};
    shape.fill.kind = kFillUniform;
    shape.fill.color = fill;
    shape.outline.kind = outlineKind;
    shape.outline.color = outline;
    return shape;
}

// fill.color stays at 1, 2, 3 behind the fountain kind, so a copy made without checking the kind
// would not pass for black.
inline Shape FountainShape(HostColor outline = RgbColor(0, 0, 0),
                           std::int32_t outlineKind = kOutlineSolid) {
    Shape shape = UniformShape(RgbColor(1, 2, 3), outline, outlineKind);
    shape.kind = ShapeKind::Ellipse;
    shape.fill.kind = kFillFountain;
    shape.fill.fountainStart = RgbColor(255, 255, 0);
    shape.fill.fountainEnd = RgbColor(0, 0, 128);
    return shape;
}

inline HostColor Color(std::int32_t model, std::int32_t c0, std::int32_t c1 = 0,
                       std::int32_t c2 = 0, std::int32_t c3 = 0) {
    return HostColor{model, {c0, c1, c2, c3}};
}

// The stand-in host behind the recording wrapper, a fake editor over a real
// ColorEditor, and the exchange under test.
struct ExchangeRig {
    // Members are built in this order and destroyed in reverse: the host must come first, and the
    // exchange last, after the factory and editor it uses.
    std::shared_ptr<DrawingHost> host = std::make_shared<DrawingHost>();
    DrawingDocument* document = &host->newDocument(u"Drawing 1");
    StandInClassFactory standIn{host};
    Recorder recorder;
    RecordingClassFactory recording{standIn, recorder};
    FakeExchangeEditor editor{&recorder};
    ColorExchange exchange{recording, editor};

    ShapeId add(const Shape& shape, bool selected = true) {
        const ShapeId id = document->addShape(shape);
        if (selected) {
            document->addToSelection(id);
        }
        return id;
    }
    // The id must belong to a shape in this document, since the lookup is dereferenced unchecked.
    const Shape& shape(ShapeId id) const { return *document->shape(id); }
};

struct Button {
    const char* name;
    bool isFill;
    bool isSet;
};
inline constexpr Button kGetFill{"GetFill", true, false};
inline constexpr Button kGetOutline{"GetOutline", false, false};
inline constexpr Button kSetFill{"SetFill", true, true};
inline constexpr Button kSetOutline{"SetOutline", false, true};
inline constexpr Button kButtons[] = {kGetFill, kGetOutline, kSetFill, kSetOutline};

}  // namespace tintwick::test
