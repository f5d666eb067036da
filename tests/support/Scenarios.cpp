/*
 * Builds the named drawings the tests run on and prints a document's shapes as text. AddScenario
 * fills a document from the shape helpers, BuildScenario does so in a new document, and ShapeLines
 * reads the current document back in a fixed field order, so two hosts can be compared line by
 * line.
 */
#include "Scenarios.h"

#include <utility>

namespace tintwick::test {

HostColor Color(std::int32_t model, std::int32_t c0, std::int32_t c1, std::int32_t c2,
                std::int32_t c3) {
    return HostColor{model, {c0, c1, c2, c3}};
}

Shape UniformShape(HostColor fill, HostColor outline, std::int32_t outlineKind) {
    Shape shape;
    shape.bounds = {10, 10, 100, 50};
    shape.fill.kind = kFillUniform;
    shape.fill.color = fill;
    shape.outline.kind = outlineKind;
    shape.outline.color = outline;
    return shape;
}

Shape FountainShape(HostColor outline, std::int32_t outlineKind) {
    // The uniform colour 1, 2, 3 stays in place under the gradient. ShapeLines prints that colour
    // and not the gradient's ends.
    Shape shape = UniformShape(RgbColor(1, 2, 3), outline, outlineKind);
    shape.kind = ShapeKind::Ellipse;
    shape.fill.kind = kFillFountain;
    shape.fill.fountainStart = RgbColor(255, 255, 0);
    shape.fill.fountainEnd = RgbColor(0, 0, 128);
    return shape;
}

bool AddScenario(DrawingDocument& document, std::string_view name) {
    // Adds to the selection rather than replacing it, so shapes are selected in the order they are
    // added.
    const auto add = [&document](const Shape& shape, bool selected = true) {
        const ShapeId id = document.addShape(shape);
        if (selected) {
            document.addToSelection(id);
        }
    };
    if (name == "nothing") {
        add(UniformShape(RgbColor(9, 9, 9)), false);
    } else if (name == "one") {
        add(UniformShape(Color(kModelCmyk, 0, 50, 100, 0), RgbColor(0, 0, 255)));
    } else if (name == "three-models") {
        add(UniformShape(RgbColor(200, 100, 50), Color(kModelLab, 500, 0, 0)));
        add(UniformShape(Color(kModelCmyk, 100, 0, 0, 0), Color(kModelGray, 128)));
        add(UniformShape(Color(kModelRegistration, 0), RgbColor(0, 0, 0), kOutlineNone));
    } else if (name == "fountain-after-cmyk") {
        add(UniformShape(Color(kModelCmyk, 0, 0, 0, 50)));
        add(FountainShape());
    } else if (name == "outline-over-fountain") {
        add(FountainShape(Color(kModelHsb, 200, 50, 80)));
    } else if (name.starts_with("many:")) {
        // The text after the colon must start with a number, or stoi throws. Zero adds no shapes
        // and still counts as a known name.
        const int count = std::stoi(std::string(name.substr(5)));
        for (int i = 0; i < count; ++i) {
            const int v = i % 256;
            switch (i % 3) {
                case 0:
                    add(UniformShape(RgbColor(v, 255 - v, 7)));
                    break;
                case 1:
                    // The remainder keeps cyan within 0 to 100: shape 103 has v = 103 and gets
                    // cyan 2.
                    add(UniformShape(Color(kModelCmyk, v % 101, 20, 30, 0)));
                    break;
                default:
                    add(UniformShape(Color(kModelLab, 500, 100, -200)));
                    break;
            }
        }
    } else {
        return false;
    }
    return true;
}

bool BuildScenario(DrawingHost& host, std::string_view name) {
    // The document is made before the name is looked up, so an unknown name leaves an empty one
    // behind.
    return AddScenario(host.newDocument(u"Drawing 1"), name);
}

std::vector<std::string> ShapeLines(DrawingHost& host) {
    std::vector<std::string> lines;
    DrawingDocument* document = host.currentDocument();
    // Without a current document the list is empty, the same as for a document without shapes.
    if (!document) {
        return lines;
    }
    for (const Shape& shape : document->shapes()) {
        std::string line;
        const auto colour = [&line](const HostColor& c) {
            line += ' ' + std::to_string(c.model);
            for (std::int32_t v : c.components) {
                line += ' ' + std::to_string(v);
            }
        };
        line += std::to_string(shape.fill.kind);
        colour(shape.fill.color);
        line += ' ' + std::to_string(shape.outline.kind);
        colour(shape.outline.color);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string DescribeShapes(DrawingHost& host) {
    std::string text;
    for (const std::string& line : ShapeLines(host)) {
        text += line + '\n';
    }
    return text;
}

}  // namespace tintwick::test
