#pragma once

#include <cstdint>
#include <string>

#include "automation/HostColor.h"

namespace tintwick {

using ShapeId = std::uint64_t;
using DocumentId = std::uint32_t;

enum class ShapeKind { Rectangle, Ellipse };

// In the document's own units, origin top left.
struct ShapeBounds {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const ShapeBounds&, const ShapeBounds&) = default;
};

// Fill kinds as the host codes them.
inline constexpr std::int32_t kFillNone = 0;
inline constexpr std::int32_t kFillUniform = 1;
inline constexpr std::int32_t kFillFountain = 2;  // linear gradient, fountainStart to fountainEnd

// A fill keeps its uniform colour even while it is of another kind, so that
// the colour is there again when it becomes uniform.
struct ShapeFill {
    std::int32_t kind = kFillUniform;
    HostColor color;
    HostColor fountainStart;
    HostColor fountainEnd;
    friend bool operator==(const ShapeFill&, const ShapeFill&) = default;
};

// Outline kinds as the host codes them.
inline constexpr std::int32_t kOutlineNone = 0;
inline constexpr std::int32_t kOutlineSolid = 1;

inline constexpr double kDefaultOutlineWidth = 1.0;

struct ShapeOutline {
    std::int32_t kind = kOutlineSolid;
    HostColor color;
    double width = kDefaultOutlineWidth;
    friend bool operator==(const ShapeOutline&, const ShapeOutline&) = default;
};

struct Shape {
    ShapeId id = 0;  // given by the document
    ShapeKind kind = ShapeKind::Rectangle;
    ShapeBounds bounds;
    std::u16string name;
    ShapeFill fill;
    ShapeOutline outline;
    friend bool operator==(const Shape&, const Shape&) = default;
};

}  // namespace tintwick
