// Scene files as the drawing host reads them: any bytes give either a scene
// or one line saying what is wrong, a scene holds only values the README
// allows, opening it gives a document of exactly those shapes with exactly
// that selection, and every name is shown on one line with its isolates
// balanced, so that it cannot reorder the text after it.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "automation/ColorModels.h"
#include "drawhost/SceneLoader.h"
#include "drawhost/ShapeText.h"
#include "standin/DrawingDocument.h"
#include "standin/DrawingHost.h"

namespace {

using tintwick::HostColor;
using tintwick::Shape;

bool IsLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 ||
           u == 0x2029;
}

void CheckColor(const HostColor& color) {
    // The models and component ranges of the README's table.
    const tintwick::ColorModel* model = tintwick::FindColorModel(color.model);
    FUZZ_CHECK(model != nullptr);
    const std::span<const tintwick::ComponentRange> ranges = model->components();
    for (std::size_t i = 0; i < color.components.size(); ++i) {
        if (i < ranges.size()) {
            FUZZ_CHECK(color.components[i] >= ranges[i].low &&
                       color.components[i] <= ranges[i].high);
        } else {
            FUZZ_CHECK(color.components[i] == 0);  // unused components stay 0
        }
    }
}

// The name as the window shows it: no line breaks or control characters,
// and every isolate it opens is closed inside it; a changed name starts an
// isolate of its own.
void CheckShownName(const QString& name) {
    const QString shown = tintwick::EmbeddedText(name);
    int depth = 0;
    for (const QChar c : shown) {
        FUZZ_CHECK(!IsLineBreak(c) && c.category() != QChar::Other_Control);
        const char16_t u = c.unicode();
        if (u == 0x2066 || u == 0x2067 || u == 0x2068) {
            ++depth;
        } else if (u == 0x2069) {
            --depth;
            FUZZ_CHECK(depth >= 0);
        }
    }
    FUZZ_CHECK(depth == 0);
    if (shown.size() != name.size()) {
        FUZZ_CHECK(shown.startsWith(QChar(0x2068)) && shown.endsWith(QChar(0x2069)));
    }
}

void CheckShape(const Shape& shape) {
    CheckShownName(QString::fromStdU16String(shape.name));
    const auto& b = shape.bounds;
    FUZZ_CHECK(b.left >= 0 && b.left <= 100000);
    FUZZ_CHECK(b.top >= 0 && b.top <= 100000);
    FUZZ_CHECK(b.width > 0 && b.width <= 100000);
    FUZZ_CHECK(b.height > 0 && b.height <= 100000);
    FUZZ_CHECK(shape.fill.kind >= 0 && shape.fill.kind <= 2);
    CheckColor(shape.fill.color);
    CheckColor(shape.fill.fountainStart);
    CheckColor(shape.fill.fountainEnd);
    FUZZ_CHECK(shape.outline.kind == 0 || shape.outline.kind == 1);
    CheckColor(shape.outline.color);
    FUZZ_CHECK(shape.outline.width > 0 && shape.outline.width <= 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tintwick::SceneResult result = tintwick::SceneLoader::parse(json);

    if (!result.scene) {
        FUZZ_CHECK(!result.error.isEmpty());
        for (const QChar c : result.error) {
            // One line, which no direction control can turn around.
            const char16_t u = c.unicode();
            FUZZ_CHECK(!IsLineBreak(c));
            FUZZ_CHECK(!((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)));
        }
        return 0;
    }
    FUZZ_CHECK(result.error.isEmpty());
    const tintwick::Scene& scene = *result.scene;
    CheckShownName(scene.documentName);
    for (const Shape& shape : scene.shapes) {
        CheckShape(shape);
    }
    std::set<std::size_t> selected;
    for (const std::size_t index : scene.selection) {
        FUZZ_CHECK(index < scene.shapes.size());
        selected.insert(index);
    }

    tintwick::DrawingHost host;
    host.newDocument(u"Before");
    tintwick::DrawingDocument& document = tintwick::SceneLoader::apply(scene, host);
    FUZZ_CHECK(host.currentDocument() == &document);
    FUZZ_CHECK(document.name() == scene.documentName.toStdU16String());
    FUZZ_CHECK(document.shapes().size() == scene.shapes.size());
    std::vector<tintwick::ShapeId> expected;
    for (std::size_t i = 0; i < scene.shapes.size(); ++i) {
        Shape shape = scene.shapes[i];
        shape.id = document.shapes()[i].id;
        FUZZ_CHECK(document.shapes()[i] == shape);
        if (selected.count(i) != 0) {
            expected.push_back(shape.id);
        }
    }
    FUZZ_CHECK(document.selection() == expected);
    return 0;
}
