#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "automation/HostColor.h"
#include "automation/HostResult.h"

namespace tintwick {

// What a drawing application gives the automation objects of HostModel.h:
// its documents, their selections and the fill and outline of a shape. The
// objects themselves (their interfaces, by-name members, refusals and
// liveness) are the same for every host.
//
// A backend's failure says why and whether the host has gone; the exchange
// that took the step names it.

enum class ShapePart { Fill, Outline };

// One shape of a selection.
class BackendShape {
  public:
    virtual ~BackendShape() = default;

    // Whether the shape can still be reached, before a fill or outline of it
    // is handed out.
    virtual HostStatus reach() = 0;
    virtual HostResult<std::int32_t> kind(ShapePart part) = 0;
    virtual HostResult<HostColor> readColor(ShapePart part) = 0;
    virtual HostStatus writeColor(ShapePart part, const HostColor& value) = 0;
    // Whether the shape's colours are always RGB: their model needs no call
    // and the conversion to RGB leaves them as they are.
    virtual bool rgbOnly() const { return false; }
};

// The selected shapes as they were when the selection was asked for.
class BackendSelection {
  public:
    virtual ~BackendSelection() = default;

    virtual HostResult<std::int32_t> count() = 0;
    // The shape at `index` (below count()); null when that selected object
    // is not a shape.
    virtual HostResult<std::shared_ptr<BackendShape>> shape(std::int32_t index) = 0;
};

class BackendDocument {
  public:
    virtual ~BackendDocument() = default;

    virtual HostResult<std::shared_ptr<BackendSelection>> selection() = 0;
};

class HostBackend {
  public:
    virtual ~HostBackend() = default;

    // Whether the host is still there, and the words for when it is not.
    virtual bool alive() const = 0;
    virtual std::u16string_view goneReason() const = 0;
    // Every automation object counts itself for as long as it exists.
    virtual void objectCreated() = 0;
    virtual void objectReleased() = 0;
    // Whether a colour of `other` can be copied into a colour of this host.
    virtual bool sameHost(const HostBackend& other) const = 0;

    virtual HostStatus startSwitch(bool on) = 0;
    virtual HostResult<std::shared_ptr<BackendDocument>> currentDocument() = 0;
};

// A backend's failure: the reason, and whether the host has gone.
inline HostFailure BackendFailure(std::u16string reason, bool hostGone = false) {
    return HostFailure{std::move(reason), hostGone};
}

}  // namespace tintwick
