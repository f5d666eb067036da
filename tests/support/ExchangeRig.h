#pragma once

#include <memory>

#include "Buttons.h"
#include "FakeExchangeEditor.h"
#include "RecordingHost.h"
#include "Scenarios.h"
#include "exchange/ColorExchange.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"

namespace tintwick::test {

// The stand-in host behind the recording wrapper, a fake editor over a real
// ColorEditor, and the exchange under test.
struct ExchangeRig {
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
    const Shape& shape(ShapeId id) const { return *document->shape(id); }
};

}  // namespace tintwick::test
