#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standin/DrawingHost.h"

namespace tintwick::test {

// The test host's own name on the bus, for reading its document.
inline constexpr char kTestHostName[] = "org.tintwick.TestHost";

// The documents the bus tests and the benchmark drive the exchange over,
// built by name so that a host program and an in-process copy hold the same
// shapes:
//   nothing              a shape, none selected
//   one                  uniform fill in CMYK, outline in RGB blue
//   three-models         uniform fills in the models 5, 2 and 3
//   fountain-after-cmyk  a uniform CMYK fill, then a fill that is not uniform
//   outline-over-fountain  an HSB outline over a fill that is not uniform
//   many:N               N selected shapes, fills cycling through RGB, CMYK, Lab
// False for an unknown name.
inline HostColor ScenarioColor(std::int32_t model, std::int32_t c0, std::int32_t c1 = 0,
                               std::int32_t c2 = 0, std::int32_t c3 = 0) {
    return HostColor{model, {c0, c1, c2, c3}};
}

inline Shape ScenarioShape(HostColor fill, HostColor outline = RgbColor(0, 0, 0),
                           std::int32_t fillKind = kFillUniform,
                           std::int32_t outlineKind = kOutlineSolid) {
    Shape shape;
    shape.bounds = {10, 10, 100, 50};
    shape.fill.kind = fillKind;
    shape.fill.color = fill;
    shape.fill.fountainStart = RgbColor(255, 255, 0);
    shape.fill.fountainEnd = RgbColor(0, 0, 128);
    shape.outline.kind = outlineKind;
    shape.outline.color = outline;
    return shape;
}

inline bool BuildScenario(DrawingHost& host, std::string_view name) {
    DrawingDocument& document = host.newDocument(u"Drawing 1");
    const auto add = [&document](const Shape& shape, bool selected = true) {
        const ShapeId id = document.addShape(shape);
        if (selected) {
            document.addToSelection(id);
        }
    };
    if (name == "nothing") {
        add(ScenarioShape(RgbColor(9, 9, 9)), false);
    } else if (name == "one") {
        add(ScenarioShape(ScenarioColor(kModelCmyk, 0, 50, 100, 0), RgbColor(0, 0, 255)));
    } else if (name == "three-models") {
        add(ScenarioShape(RgbColor(200, 100, 50), ScenarioColor(kModelLab, 500, 0, 0)));
        add(ScenarioShape(ScenarioColor(kModelCmyk, 100, 0, 0, 0), ScenarioColor(kModelGray, 128)));
        add(ScenarioShape(ScenarioColor(kModelRegistration, 0), RgbColor(0, 0, 0), kFillUniform,
                          kOutlineNone));
    } else if (name == "fountain-after-cmyk") {
        add(ScenarioShape(ScenarioColor(kModelCmyk, 0, 0, 0, 50)));
        add(ScenarioShape(RgbColor(1, 2, 3), RgbColor(0, 0, 0), kFillFountain));
    } else if (name == "outline-over-fountain") {
        add(ScenarioShape(RgbColor(1, 2, 3), ScenarioColor(kModelHsb, 200, 50, 80), kFillFountain));
    } else if (name.starts_with("many:")) {
        const int count = std::stoi(std::string(name.substr(5)));
        for (int i = 0; i < count; ++i) {
            const int v = i % 256;
            switch (i % 3) {
                case 0:
                    add(ScenarioShape(RgbColor(v, 255 - v, 7)));
                    break;
                case 1:
                    add(ScenarioShape(ScenarioColor(kModelCmyk, v % 101, 20, 30, 0)));
                    break;
                default:
                    add(ScenarioShape(ScenarioColor(kModelLab, 500, 100, -200)));
                    break;
            }
        }
    } else {
        return false;
    }
    return true;
}

// The current document's shapes, one line each:
//   fillKind model c0 c1 c2 c3 outlineKind model c0 c1 c2 c3
inline std::vector<std::string> ShapeLines(DrawingHost& host) {
    std::vector<std::string> lines;
    DrawingDocument* document = host.currentDocument();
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

// The same, as one text with a line break after each shape.
inline std::string DescribeShapes(DrawingHost& host) {
    std::string text;
    for (const std::string& line : ShapeLines(host)) {
        text += line + '\n';
    }
    return text;
}

}  // namespace tintwick::test
