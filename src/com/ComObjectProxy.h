#pragma once

#include <unknwn.h>
#include <wrl/client.h>

#include "automation/HostInterfaces.h"

namespace tintwick {

// A host object in the drawing application's process, reached over COM. It
// implements every typed interface: each typed operation asks the object for
// its interface and calls the member through the host's type information,
// so the object refuses what it does not answer. By-name calls go through
// its IDispatch, the enumeration through _NewEnum and IEnumVARIANT.
// Destroying the proxy releases the host's object.
class ComObjectProxy final : public ApplicationInterface,
                             public DocumentInterface,
                             public ShapeCollectionInterface,
                             public ShapeInterface,
                             public FillInterface,
                             public OutlineInterface,
                             public ColorInterface {
  public:
    explicit ComObjectProxy(Microsoft::WRL::ComPtr<IUnknown> object);

    IUnknown* object() const { return object_.Get(); }

    // HostObject
    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override;
    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override;
    HostResult<std::shared_ptr<Enumerator>> newEnum() override;

    // ApplicationInterface
    HostStatus StartSwitch(bool on) override;
    HostResult<ObjectRef> CurrentDocument() override;
    // DocumentInterface
    HostResult<std::shared_ptr<ShapeCollectionInterface>> SelectedShapes() override;
    HostResult<std::shared_ptr<ShapeInterface>> SelectionShape() override;
    // ShapeCollectionInterface
    HostResult<std::int32_t> ShapeCount() override;
    // ShapeInterface
    HostResult<std::shared_ptr<FillInterface>> ShapeFill() override;
    HostResult<std::shared_ptr<OutlineInterface>> ShapeOutline() override;
    // FillInterface
    HostResult<std::int32_t> FillKind() override;
    HostResult<std::shared_ptr<ColorInterface>> FillColor() override;
    // OutlineInterface
    HostResult<std::int32_t> OutlineKind() override;
    HostResult<std::shared_ptr<ColorInterface>> OutlineColor() override;
    // ColorInterface
    HostResult<std::int32_t> ModelCode() override;
    HostStatus ToRGB() override;
    HostStatus SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) override;
    HostResult<std::int32_t> RedValue() override;
    HostResult<std::int32_t> GreenValue() override;
    HostResult<std::int32_t> BlueValue() override;
    HostStatus ToCMYK() override;
    HostStatus ToCMY() override;
    HostStatus ToHSB() override;
    HostStatus ToHLS() override;
    HostStatus ToBW() override;
    HostStatus ToGray() override;
    HostStatus ToYIQ() override;
    HostStatus ToLab() override;
    HostStatus CopyFrom(ColorInterface& other) override;

  private:
    HostStatus callStatus(const Guid& interfaceId, std::u16string_view role);
    HostResult<std::int32_t> callInteger(const Guid& interfaceId, std::u16string_view role);
    HostResult<std::shared_ptr<ComObjectProxy>> callObject(const Guid& interfaceId,
                                                           std::u16string_view role);

    Microsoft::WRL::ComPtr<IUnknown> object_;
};

}  // namespace tintwick
