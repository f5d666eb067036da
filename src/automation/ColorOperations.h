#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "automation/ColorModels.h"
#include "automation/HostColor.h"
#include "automation/HostInterfaces.h"

namespace tintwick {

// The colour interface's operations for a host whose colours convert with
// the arithmetic of HostColor.h: each one reads the colour, works on it and
// writes it back. A host says where its colour is kept (readColor and
// writeColor), how a refusal is worded (colorFailure) and which colours are
// its own (sameHost): only those can be copied from.
class ColorOperations : public ColorInterface {
  public:
    HostResult<std::int32_t> ModelCode() override;
    HostStatus ToRGB() override;
    HostStatus SetRGB(std::int32_t red, std::int32_t green, std::int32_t blue) override;
    HostResult<std::int32_t> RedValue() override { return screen(u"RedValue", &Rgb::red); }
    HostResult<std::int32_t> GreenValue() override { return screen(u"GreenValue", &Rgb::green); }
    HostResult<std::int32_t> BlueValue() override { return screen(u"BlueValue", &Rgb::blue); }

    HostStatus ToCMYK() override { return convert(kModelCmyk); }
    HostStatus ToCMY() override { return convert(kModelCmy); }
    HostStatus ToHSB() override { return convert(kModelHsb); }
    HostStatus ToHLS() override { return convert(kModelHls); }
    HostStatus ToBW() override { return convert(kModelBlackWhite); }
    HostStatus ToGray() override { return convert(kModelGray); }
    HostStatus ToYIQ() override { return convert(kModelYiq); }
    HostStatus ToLab() override { return convert(kModelLab); }

    HostStatus CopyFrom(ColorInterface& other) override;

  protected:
    // The by-name "CopyAssign": this colour takes the one argument's colour;
    // the by-reference argument is left holding the same colour.
    HostResult<Variant> copyAssign(std::u16string_view member, std::span<Argument> arguments);

    virtual bool sameHost(const ColorOperations& other) const = 0;
    virtual HostResult<HostColor> readColor(std::u16string_view operation) = 0;
    virtual HostStatus writeColor(const HostColor& value, std::u16string_view operation,
                                  Route route) = 0;
    virtual HostFailure colorFailure(std::u16string_view operation, Route route,
                                     std::u16string reason) const = 0;

  private:
    HostStatus copyFrom(ColorOperations* source, std::u16string_view operation, Route route);
    HostResult<std::int32_t> screen(std::u16string_view operation, std::int32_t Rgb::*component);
    HostStatus convert(std::int32_t model);
};

}  // namespace tintwick
