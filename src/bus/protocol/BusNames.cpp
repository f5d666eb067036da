#include "bus/protocol/BusNames.h"

#include <array>

#include "automation/HostOperations.h"
#include "bus/protocol/BusMessage.h"

namespace tintwick {
namespace {

// A name element from an identifier: the hex digits with underscores for the
// hyphens, after a letter, since an element may not start with a digit and
// may hold neither braces nor hyphens.
std::string Element(char prefix, const Guid& id) {
    std::string text = ToUtf8(GuidText(id));
    text = text.substr(1, text.size() - 2);
    for (char& c : text) {
        if (c == '-') {
            c = '_';
        }
    }
    return prefix + text;
}

constexpr const auto& kTypedInterfaces = kHostInterfaceIds;

// Named on every typed call: the seven known names are built once.
const std::array<std::string, kTypedInterfaces.size()>& KnownInterfaceNames() {
    static const std::array<std::string, kTypedInterfaces.size()> kKnown = [] {
        std::array<std::string, kTypedInterfaces.size()> names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            names[i] = "org.tintwick.Interface." + Element('I', kTypedInterfaces[i]);
        }
        return names;
    }();
    return kKnown;
}

}  // namespace

std::string BusServiceName(const Guid& classId) {
    return "org.tintwick.Class." + Element('C', classId);
}

std::string BusClassPath(const Guid& classId) {
    return "/org/tintwick/Class/" + Element('C', classId);
}

std::string BusInterfaceName(const Guid& interfaceId) {
    const auto& known = KnownInterfaceNames();
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (kTypedInterfaces[i] == interfaceId) {
            return known[i];
        }
    }
    return "org.tintwick.Interface." + Element('I', interfaceId);
}

std::optional<Guid> InterfaceOfBusName(std::string_view busInterface) {
    const auto& known = KnownInterfaceNames();
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (busInterface == known[i]) {
            return kTypedInterfaces[i];
        }
    }
    return std::nullopt;
}

}  // namespace tintwick
