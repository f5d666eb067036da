#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "bus/client/BusPeer.h"
#include "bus/protocol/BusValue.h"
#include "automation/HostInterfaces.h"

namespace tintwick {

// A host object on the far side of the bus. It implements every typed
// interface; the host refuses the operations its object does not answer.
// Each operation is one synchronous call; destroying the proxy releases the
// host's reference without waiting.
class BusObjectProxy final : public ApplicationInterface,
                             public DocumentInterface,
                             public ShapeCollectionInterface,
                             public ShapeInterface,
                             public FillInterface,
                             public OutlineInterface,
                             public ColorInterface {
  public:
    BusObjectProxy(std::shared_ptr<const BusPeer> peer, std::string path);
    ~BusObjectProxy() override;
    BusObjectProxy(const BusObjectProxy&) = delete;
    BusObjectProxy& operator=(const BusObjectProxy&) = delete;

    const BusPeer& peer() const { return *peer_; }
    const std::string& path() const { return path_; }

    // The object a reply names, as a new proxy of the same peer.
    static HostResult<std::shared_ptr<BusObjectProxy>> FromReplyPath(
        const std::shared_ptr<const BusPeer>& peer, std::string path, std::string_view member,
        Route route);
    // The v a reply carries next, objects turned into new proxies of the peer.
    static HostResult<Variant> FromReplyValue(const std::shared_ptr<const BusPeer>& peer,
                                              BusMessage& reply, std::string_view member,
                                              Route route);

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
    BusMessage newCall(const Guid& interfaceId, const char* member) const;
    HostStatus callStatus(const BusMessage& call, const char* member);
    HostStatus callStatus(const Guid& interfaceId, const char* member);
    HostResult<std::int32_t> callInteger(const Guid& interfaceId, const char* member);
    HostResult<std::shared_ptr<BusObjectProxy>> callObject(const Guid& interfaceId,
                                                           const char* member);

    std::shared_ptr<const BusPeer> peer_;
    std::string path_;
};

}  // namespace tintwick
