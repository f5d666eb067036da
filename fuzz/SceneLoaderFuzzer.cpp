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
#include <vector>

#include "FuzzSupport.h"
#include "drawhost/SceneLoader.h"
#include "drawhost/ShapeText.h"
#include "standin/DrawingDocument.h"
#include "standin/DrawingHost.h"

namespace {

using tintwick::HostColor;
using tintwick::Shape;

struct Range {
    std::int32_t low;
    std::int32_t high;
};

// The README's table of colour models: the range of each component used,
// indexed by model code. A model uses as many components as it has ranges.
std::vector<Range> ModelRanges(std::int32_t model) {
    constexpr Range kPercent{0, 100};
    constexpr Range kByte{0, 255};
    constexpr Range kHue{0, 359};
    switch (model) {
        case 1:
            return {{0, 3}};
        case 2:
            return {kPercent, kPercent, kPercent, kPercent};
        case 3:
            return {};
        case 4:
        case 5:
            return {kByte, kByte, kByte};
        case 6:
        case 7:
            return {kHue, kPercent, kPercent};
        case 8:
            return {{0, 1}};
        case 9:
            return {kByte};
        case 10:
            return {kByte, kByte, kByte, kByte};
        case 11:
            return {kByte, {-152, 152}, {-133, 133}};
        case 12:
            return {{0, 1000}, {-1280, 1270}, {-1280, 1270}};
        case 13:
            return {{0, INT32_MAX}};
        default:
            return {};
    }
}

bool IsLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 ||
           u == 0x2029;
}

void CheckColor(const HostColor& color) {
    FUZZ_CHECK(color.model >= 1 && color.model <= 13);
    const std::vector<Range> ranges = ModelRanges(color.model);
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
