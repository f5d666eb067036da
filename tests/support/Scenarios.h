#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standin/DrawingHost.h"

namespace tintwick::test {

// The test host's own name on the bus, for reading its document.
inline constexpr char kTestHostName[] = "org.tintwick.TestHost";

HostColor Color(std::int32_t model, std::int32_t c0, std::int32_t c1 = 0, std::int32_t c2 = 0,
                std::int32_t c3 = 0);
Shape UniformShape(HostColor fill, HostColor outline = RgbColor(0, 0, 0),
                   std::int32_t outlineKind = kOutlineSolid);
// An ellipse filled with a gradient, yellow to navy.
Shape FountainShape(HostColor outline = RgbColor(0, 0, 0),
                    std::int32_t outlineKind = kOutlineSolid);

// The documents the tests and the benchmarks drive the exchange over, built
// by name so that a host program and an in-process copy hold the same
// shapes:
//   nothing                a shape, none selected
//   one                    uniform fill in CMYK (orange on screen), outline in RGB blue
//   three-models           uniform fills in RGB, CMYK and registration (which
//                          converts back into nothing); outlines in Lab,
//                          grey and none
//   fountain-after-cmyk    a uniform CMYK fill, then a fill that is not uniform
//   outline-over-fountain  an HSB outline over a fill that is not uniform
//   many:N                 N selected shapes, fills cycling through RGB, CMYK, Lab
// False for an unknown name.
bool AddScenario(DrawingDocument& document, std::string_view name);
// The same in a new document of the host, "Drawing 1".
bool BuildScenario(DrawingHost& host, std::string_view name);

// The current document's shapes, one line each:
//   fillKind model c0 c1 c2 c3 outlineKind model c0 c1 c2 c3
std::vector<std::string> ShapeLines(DrawingHost& host);
// The same, as one text with a line break after each shape.
std::string DescribeShapes(DrawingHost& host);

}  // namespace tintwick::test
