#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "automation/HostInterfaces.h"

namespace tintwick {

// What a shape's fill and outline have in common in every host: a kind and
// a color, reached on the typed route and by name, where "Type" reads the
// kind and the color's own member (a fill's "UniformColor", an outline's
// "Color") the color; neither takes an argument. Base is the host's object
// class, a RoleObject; the host reads the kind and makes the color object.
template <class Base>
class ColorHolder : public Base {
  protected:
    template <class... BaseArguments>
    explicit ColorHolder(std::u16string_view colorMember, BaseArguments&&... baseArguments)
        : Base(std::forward<BaseArguments>(baseArguments)...), colorMember_(colorMember) {}

    virtual HostResult<std::int32_t> kind(std::u16string_view operation, Route route) = 0;
    virtual HostResult<std::shared_ptr<ColorInterface>> colour(std::u16string_view operation,
                                                               Route route) = 0;

    HostResult<Variant> invokeMember(std::u16string_view member,
                                     std::span<Argument> arguments) override {
        if (member != u"Type" && member != colorMember_) {
            return this->unknownMember(member);
        }
        if (!arguments.empty()) {
            return this->noArgument(member);
        }
        if (member == u"Type") {
            HostResult<std::int32_t> k = kind(member, Route::ByName);
            TINTWICK_RETURN_IF_FAILED(k);
            return Variant(k.value());
        }
        HostResult<std::shared_ptr<ColorInterface>> c = colour(member, Route::ByName);
        TINTWICK_RETURN_IF_FAILED(c);
        return Variant(ObjectRef(std::move(c).value()));
    }

  private:
    std::u16string_view colorMember_;
};

}  // namespace tintwick
