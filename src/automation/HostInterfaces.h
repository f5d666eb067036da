#pragma once

#include <cstdint>
#include <memory>

#include "automation/HostIdentifiers.h"
#include "automation/HostObject.h"
#include "automation/HostReasons.h"

namespace tintwick {

// The drawing application's typed interfaces, one class per interface
// identifier, each operation named by its role. An object may implement
// several of them; a proxy to another process typically implements all and
// lets the far side refuse what its object does not answer.

class ApplicationInterface;
class DocumentInterface;
class ShapeCollectionInterface;
class ShapeInterface;
class FillInterface;
class OutlineInterface;
class ColorInterface;

class ApplicationInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kApplicationInterface;

    // An application-wide switch; the host decides its meaning.
    virtual HostStatus StartSwitch(bool on) = 0;
    // The open document the user works in; answers the document interface
    // once queried for it.
    virtual HostResult<ObjectRef> CurrentDocument() = 0;
};

class DocumentInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kDocumentInterface;

    virtual HostResult<std::shared_ptr<ShapeCollectionInterface>> SelectedShapes() = 0;
    // One shape standing for the current selection.
    virtual HostResult<std::shared_ptr<ShapeInterface>> SelectionShape() = 0;
};

class ShapeCollectionInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kShapeCollectionInterface;

    virtual HostResult<std::int32_t> ShapeCount() = 0;
};

class ShapeInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kShapeInterface;

    virtual HostResult<std::shared_ptr<FillInterface>> ShapeFill() = 0;
    virtual HostResult<std::shared_ptr<OutlineInterface>> ShapeOutline() = 0;
};

class FillInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kFillInterface;

    virtual HostResult<std::int32_t> FillKind() = 0;  // 1 is the uniform fill
    virtual HostResult<std::shared_ptr<ColorInterface>> FillColor() = 0;
};

class OutlineInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kOutlineInterface;

    virtual HostResult<std::int32_t> OutlineKind() = 0;  // 0 is no outline
    virtual HostResult<std::shared_ptr<ColorInterface>> OutlineColor() = 0;
};

class ColorInterface : public virtual HostObject {
  public:
    static constexpr Guid kInterfaceId = kColorInterface;

    virtual HostResult<std::int32_t> ModelCode() = 0;
    virtual HostStatus ToRGB() = 0;  // into model 5
    virtual HostStatus SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) = 0;
    virtual HostResult<std::int32_t> RedValue() = 0;
    virtual HostResult<std::int32_t> GreenValue() = 0;
    virtual HostResult<std::int32_t> BlueValue() = 0;

    // One conversion per target model, named by the model.
    virtual HostStatus ToCMYK() = 0;  // 2
    virtual HostStatus ToCMY() = 0;   // 4
    virtual HostStatus ToHSB() = 0;   // 6
    virtual HostStatus ToHLS() = 0;   // 7
    virtual HostStatus ToBW() = 0;    // 8
    virtual HostStatus ToGray() = 0;  // 9
    virtual HostStatus ToYIQ() = 0;   // 11
    virtual HostStatus ToLab() = 0;   // 12

    // This colour takes the other colour's model and components.
    virtual HostStatus CopyFrom(ColorInterface& other) = 0;
};

// Asks `object` for interface I. The host's answer must be an object that
// implements I; one that does not is reported like a refused query.
template <class I>
HostResult<std::shared_ptr<I>> QueryAs(HostObject& object) {
    HostResult<ObjectRef> answer = object.queryInterface(I::kInterfaceId);
    TINTWICK_RETURN_IF_FAILED(answer);
    std::shared_ptr<I> typed = std::dynamic_pointer_cast<I>(answer.value());
    if (!typed) {
        return HostFailure{NoInterfaceReason(I::kInterfaceId)};
    }
    return typed;
}

}  // namespace tintwick
