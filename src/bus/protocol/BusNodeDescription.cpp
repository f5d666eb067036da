/*
 * Builds the introspection XML of a node from tables of method names and D-Bus signatures. Each
 * add call appends finished text to one of two strings, and xml() puts the header and the closing
 * tag around them, so it can be called at any point and again after further additions. Signatures
 * are cut into complete types and paired with the comma-separated names by position. Text is
 * inserted without escaping, so names must hold no XML special characters.
 */
#include "bus/protocol/BusNodeDescription.h"

#include <vector>

#include "automation/HostOperations.h"
#include "bus/protocol/BusNames.h"

namespace tintwick {
namespace {

constexpr BusMethod kFactory[] = {
    {"CreateInstance", "s", "interfaceId", "o", "object"},
    {"Ping", "", ""},
    {"Diagnostics", "", "", "xx", "liveObjects, exportedObjects"},
};
constexpr BusMethod kRootObject[] = {{"Release", "ao", "paths"}};
constexpr BusMethod kHost[] = {{"DirectAddress", "", "", "s", "address"}};
// Signature and name list have to agree in order: "sa(bv)" with "member, arguments" gives s for
// member and a(bv) for arguments, and "vav" gives v for result and av for byReference.
constexpr BusMethod kObject[] = {
    {"QueryInterface", "s", "interfaceId", "o", "object"},
    {"Invoke", "sa(bv)", "member, arguments", "vav", "result, byReference"},
    {"NewEnum", "", "", "o", "enumerator"},
    {"Next", "", "", "bv", "more, item"},
    {"Release", "", ""},
};
constexpr BusMethod kEnumerator[] = {
    {"Next", "", "", "bv", "more, item"},
    {"Release", "", ""},
};
constexpr BusMethod kIntrospectable[] = {{"Introspect", "", "", "s", "xml_data"}};
constexpr BusMethod kPeer[] = {
    {"Ping", "", ""},
    {"GetMachineId", "", "", "s", "machine_uuid"},
};

// The first complete type of a signature: "a(bv)" of "a(bv)s".
std::string_view FirstType(std::string_view signature) {
    // Needs a non-empty, well-formed signature, as neither loop checks for its end. For "a(bv)s"
    // the first loop passes 'a', the second counts the depth up to 1 at '(' and back to 0 at ')',
    // so end is 5.
    std::size_t end = 0;
    while (signature[end] == 'a') {
        ++end;
    }
    int depth = 0;
    // The test comes last because a basic type such as "s" has depth 0 from the start and must
    // still take one character.
    do {
        const char c = signature[end++];
        depth += (c == '(' || c == '{') ? 1 : (c == ')' || c == '}') ? -1 : 0;
    } while (depth > 0);
    return signature.substr(0, end);
}

// The next name of "red, green, blue", taken off the front.
std::string_view NextName(std::string_view& names) {
    // "more, item" gives "more" and leaves "item"; the next call finds no comma, gives "item" and
    // leaves nothing. From then on the name is empty.
    const std::size_t comma = names.find(',');
    std::string_view name = names.substr(0, comma);
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    while (names.starts_with(' ')) {
        names.remove_prefix(1);
    }
    return name;
}

void AddArguments(std::string& xml, std::string_view signature, std::string_view names,
                  const char* direction) {
    // The signature decides how many arguments there are: surplus names are dropped, and a type
    // without a name gets no name attribute.
    while (!signature.empty()) {
        const std::string_view type = FirstType(signature);
        signature.remove_prefix(type.size());
        const std::string_view name = NextName(names);
        xml += "   <arg type=\"";
        xml += type;
        xml += "\"";
        if (!name.empty()) {
            xml += " name=\"";
            xml += name;
            xml += "\"";
        }
        xml += " direction=\"";
        xml += direction;
        xml += "\"/>\n";
    }
}

}  // namespace

namespace bus {

// The header declares these extern, which gives them external linkage; a const at namespace scope
// is otherwise local to its source file. The spans point into the arrays above, which last as long
// as the program.
const std::span<const BusMethod> kFactoryMethods = kFactory;
const std::span<const BusMethod> kRootObjectMethods = kRootObject;
const std::span<const BusMethod> kHostMethods = kHost;
const std::span<const BusMethod> kObjectMethods = kObject;
const std::span<const BusMethod> kEnumeratorMethods = kEnumerator;

}  // namespace bus

// Both interfaces go in first, so they head the list whatever is added later.
BusNodeDescription::BusNodeDescription() {
    addInterface(bus::kIntrospectableInterface, kIntrospectable);
    addInterface(bus::kPeerInterface, kPeer);
}

void BusNodeDescription::addInterface(std::string_view name, std::span<const BusMethod> methods) {
    interfaces_ += " <interface name=\"";
    interfaces_ += name;
    interfaces_ += "\">\n";
    for (const BusMethod& method : methods) {
        interfaces_ += "  <method name=\"";
        interfaces_ += method.name;
        // A method without arguments or reply becomes one self-closing element, as in <method
        // name="Ping"/>.
        if (method.in.empty() && method.out.empty()) {
            interfaces_ += "\"/>\n";
            continue;
        }
        interfaces_ += "\">\n";
        AddArguments(interfaces_, method.in, method.inNames, "in");
        AddArguments(interfaces_, method.out, method.outNames, "out");
        interfaces_ += "  </method>\n";
    }
    interfaces_ += " </interface>\n";
}

void BusNodeDescription::addTypedInterface(const Guid& interfaceId) {
    std::vector<BusMethod> methods;
    for (const HostOperation& operation : kHostOperations) {
        if (operation.interfaceId == interfaceId) {
            // Only the first type of a reply gets the name "result"; an empty reply produces no
            // out argument. The views need to last just until addInterface has copied their text.
            methods.push_back({operation.name, operation.arguments, operation.argumentNames,
                               operation.reply, operation.reply.empty() ? "" : "result"});
        }
    }
    // An identifier without operations in the table still yields its interface element, with no
    // methods in it.
    addInterface(BusInterfaceName(interfaceId), methods);
}

void BusNodeDescription::addChild(std::string_view name) {
    children_ += " <node name=\"";
    children_ += name;
    children_ += "\"/>\n";
}

std::string BusNodeDescription::xml() const {
    return "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
           "<node>\n" +
           interfaces_ + children_ + "</node>\n";
}

}  // namespace tintwick
