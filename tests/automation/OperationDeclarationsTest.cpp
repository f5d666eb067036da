// The operation table is the one declaration of the typed operations; the
// COM stand-in's IDL and the protocol document restate it for their readers
// and must say the same. Both are read here, on every build, since the IDL is
// otherwise compiled only for Windows and the document never.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "IdlReader.h"
#include "TestText.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostOperations.h"

namespace tintwick {
namespace {

template <class T>
inline constexpr bool kSharedPointer = false;
template <class T>
inline constexpr bool kSharedPointer<std::shared_ptr<T>> = true;

// The typed interface a parameter or result holds an object of, if any:
// ColorInterface& and std::shared_ptr<ColorInterface> do, ObjectRef does not.
template <class T>
std::optional<Guid> TypedInterface() {
    using Value = std::remove_cvref_t<T>;
    if constexpr (requires { Value::kInterfaceId; }) {
        return Value::kInterfaceId;
    } else if constexpr (kSharedPointer<Value>) {
        return TypedInterface<typename Value::element_type>();
    } else {
        return std::nullopt;
    }
}

template <class Method>
struct Signature;
template <class I, class R, class... P>
struct Signature<R (I::*)(P...)> {
    static std::vector<std::optional<Guid>> Parameters() { return {TypedInterface<P>()...}; }
};

template <class Result>
struct ResultValue;
template <class T>
struct ResultValue<HostResult<T>> {
    static std::optional<Guid> Typed() { return TypedInterface<T>(); }
};

// One row with what its C++ declaration says beyond the type letters.
struct DeclaredOperation {
    const HostOperation& row;
    std::string qualified;  // "ColorInterface::SetRGB"
    std::vector<std::optional<Guid>> parameterInterfaces;
    std::optional<Guid> resultInterface;
};

#define TINTWICK_DECLARED_OPERATION(Interface, Operation, ...)                              \
    DeclaredOperation{HostOperationOf<&Interface::Operation>(), #Interface "::" #Operation, \
                      Signature<decltype(&Interface::Operation)>::Parameters(),             \
                      ResultValue<OperationResult<&Interface::Operation>>::Typed()},
std::vector<DeclaredOperation> DeclaredOperations() {
    return {TINTWICK_HOST_OPERATIONS(TINTWICK_DECLARED_OPERATION)};
}
#undef TINTWICK_DECLARED_OPERATION

const char* KindName(MemberKind kind) {
    switch (kind) {
        case MemberKind::PropertyGet:
            return "property get";
        case MemberKind::PropertyPut:
            return "property put";
        case MemberKind::Method:
            return "method";
    }
    return "?";
}

MemberKind KindOf(const test::IdlMember& member) {
    if (member.attributes.contains("propget")) {
        return MemberKind::PropertyGet;
    }
    if (member.attributes.contains("propput") || member.attributes.contains("propputref")) {
        return MemberKind::PropertyPut;
    }
    return MemberKind::Method;
}

// The IDL as one of its two builds sees it.
struct IdlBuild {
    const char* name;
    bool published;
    test::IdlFile idl;

    // The identifier this build gives one of the typed interfaces.
    Guid identifierOf(const Guid& interfaceId) const {
        return published ? PublishedInterfaceOf(interfaceId).value_or(Guid{}) : interfaceId;
    }

    const test::IdlInterface* interfaceOf(const Guid& interfaceId) const {
        for (const test::IdlInterface& interface : idl.interfaces) {
            if (ParseGuid("{" + interface.uuid + "}") == identifierOf(interfaceId)) {
                return &interface;
            }
        }
        return nullptr;
    }

    // How the IDL writes a value of the letter's type; `pointers` more stars
    // for what is passed by address.
    std::string spelling(char letter, const std::optional<Guid>& typed, int pointers) const {
        std::string type;
        if (letter == 'b') {
            type = "VARIANT_BOOL";
        } else if (letter == 'i') {
            type = "long";
        } else {
            const test::IdlInterface* interface = typed ? interfaceOf(*typed) : nullptr;
            if (interface) {
                type = interface->name + "*";
            } else if (typed) {
                type = "(the interface of " +
                       std::string(FindHostOperation(*typed)->interfaceName) + ")*";
            } else {
                type = "IDispatch*";
            }
        }
        return type + std::string(pointers, '*');
    }

    // Whether a declared type carries the letter's value. Enumerations are
    // 32-bit integers; an object of no particular interface may be declared
    // as any of them.
    bool carries(const std::string& declared, char letter, const std::optional<Guid>& typed,
                 int pointers) const {
        const std::string stars(pointers, '*');
        if (declared.size() < stars.size() ||
            declared.compare(declared.size() - stars.size(), stars.size(), stars) != 0) {
            return false;
        }
        const std::string type = declared.substr(0, declared.size() - stars.size());
        if (letter == 'i' && idl.enumerations.contains(type)) {
            return true;
        }
        if (letter == 'o' && !typed && type.ends_with('*')) {
            const std::string name = type.substr(0, type.size() - 1);
            for (const test::IdlInterface& interface : idl.interfaces) {
                if (interface.name == name) {
                    return true;
                }
            }
            return name == "IDispatch" || name == "IUnknown";
        }
        return type == spelling(letter, typed, 0);
    }

    // Whether the member takes the row's arguments, in order, and gives its
    // reply as its last, retval, parameter.
    bool agrees(const test::IdlMember& member, const DeclaredOperation& operation) const {
        const HostOperation& row = operation.row;
        const std::size_t inputs = row.arguments.size();
        if (member.parameters.size() != inputs + (row.reply.empty() ? 0 : 1)) {
            return false;
        }
        for (std::size_t i = 0; i < inputs; ++i) {
            const test::IdlParameter& parameter = member.parameters[i];
            if (parameter.attributes != std::set<std::string>{"in"} ||
                !carries(parameter.type, row.arguments[i], operation.parameterInterfaces[i], 0)) {
                return false;
            }
        }
        if (row.reply.empty()) {
            return true;
        }
        const test::IdlParameter& result = member.parameters.back();
        return result.attributes == std::set<std::string>{"out", "retval"} &&
               carries(result.type, row.reply[0], operation.resultInterface, 1);
    }

    // The declaration the row asks for, as the IDL would write it.
    std::string expected(const test::IdlInterface& interface,
                         const DeclaredOperation& operation) const {
        const HostOperation& row = operation.row;
        std::string text = std::string("[") +
                           (row.kind == MemberKind::PropertyGet   ? "propget, "
                            : row.kind == MemberKind::PropertyPut ? "propput, "
                                                                  : "") +
                           "id(...)] HRESULT " + test::Narrow(row.hostMember) + "(";
        for (std::size_t i = 0; i < row.arguments.size(); ++i) {
            text += (i ? ", [in] " : "[in] ") +
                    spelling(row.arguments[i], operation.parameterInterfaces[i], 0);
        }
        if (!row.reply.empty()) {
            text += (row.arguments.empty() ? "" : ", ") + std::string("[out, retval] ") +
                    spelling(row.reply[0], operation.resultInterface, 1);
        }
        return text + ") in " + interface.name;
    }
};

std::vector<IdlBuild> ReadBothIdlBuilds() {
    std::vector<IdlBuild> builds;
    for (const bool published : {false, true}) {
        std::optional<test::IdlFile> idl = test::ReadIdl(
            TINTWICK_STANDIN_IDL,
            published ? std::set<std::string>{"PUBLISHED_IDENTIFIERS"} : std::set<std::string>{});
        if (idl) {
            builds.push_back({published ? "with the published identifiers" : "as it stands",
                              published, std::move(*idl)});
        }
    }
    return builds;
}

// Every operation is a member of the COM stand-in's interface of the same
// identifier, under the host member's name, of the row's kind, with the
// parameters and result of the declaration, in both builds of the IDL.
TEST(OperationDeclarationsTest, TheStandInsIdlDeclaresEveryOperationAsTheTableDoes) {
    const std::vector<IdlBuild> builds = ReadBothIdlBuilds();
    ASSERT_EQ(builds.size(), 2u) << "cannot read " << TINTWICK_STANDIN_IDL;
    for (const IdlBuild& build : builds) {
        ASSERT_FALSE(build.idl.interfaces.empty()) << "no interface read from StandInHost.idl";
        for (const DeclaredOperation& operation : DeclaredOperations()) {
            const HostOperation& row = operation.row;
            const std::string member = test::Narrow(row.hostMember);
            const std::string where = "StandInHost.idl (" + std::string(build.name) + "): ";
            const test::IdlInterface* interface = build.interfaceOf(row.interfaceId);
            if (interface == nullptr) {
                ADD_FAILURE() << where << "no interface has the identifier of " << row.interfaceName
                              << ", which " << operation.qualified << " belongs to";
                continue;
            }
            const test::IdlMember* named = nullptr;
            const test::IdlMember* found = nullptr;
            for (const test::IdlMember& declared : interface->members) {
                if (declared.name == member) {
                    named = &declared;
                    if (KindOf(declared) == row.kind) {
                        found = &declared;
                    }
                }
            }
            if (found == nullptr) {
                ADD_FAILURE() << where << interface->name << " declares no " << KindName(row.kind)
                              << " " << member << " for " << operation.qualified
                              << (named
                                      ? " (only the " + std::string(KindName(KindOf(*named))) + ")"
                                      : std::string())
                              << "; expected " << build.expected(*interface, operation);
            } else if (!build.agrees(*found, operation)) {
                ADD_FAILURE() << where << interface->name << " declares `" << found->text
                              << "`, but " << operation.qualified << " needs "
                              << build.expected(*interface, operation);
            }
        }
    }
}

// What docs/bus-protocol.md lists between its operation markers: interface
// and member to arguments and reply.
struct DocumentedRow {
    std::string arguments;
    std::string reply;
};

std::optional<std::map<std::pair<std::string, std::string>, DocumentedRow>> ReadDocument() {
    std::ifstream in(TINTWICK_BUS_PROTOCOL_DOC);
    if (!in) {
        return std::nullopt;
    }
    std::map<std::pair<std::string, std::string>, DocumentedRow> rows;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("<!-- operations -->")) {
            inside = true;
        } else if (line.starts_with("<!-- /operations -->")) {
            return rows;
        } else if (inside && line.starts_with('|')) {
            std::vector<std::string> cells;
            std::istringstream split(line.substr(1));
            std::string cell;
            while (std::getline(split, cell, '|')) {
                const auto begin = cell.find_first_not_of(' ');
                cells.push_back(begin == std::string::npos
                                    ? std::string()
                                    : cell.substr(begin, cell.find_last_not_of(' ') - begin + 1));
            }
            cells.resize(4);
            if (cells[0] != "interface" && !cells[0].starts_with("---")) {
                rows[{cells[0], cells[1]}] = {cells[2], cells[3]};
            }
        }
    }
    return std::nullopt;  // no end marker
}

// Each operation has its row in the protocol document, with the bus
// signature of its arguments and reply, and the document lists no other.
TEST(OperationDeclarationsTest, TheProtocolDocumentListsEveryOperationAsTheTableDoes) {
    auto documented = ReadDocument();
    ASSERT_TRUE(documented) << "cannot read the operations of " << TINTWICK_BUS_PROTOCOL_DOC;
    for (const HostOperation& row : kHostOperations) {
        const std::pair<std::string, std::string> key{std::string(row.interfaceName),
                                                      std::string(row.name)};
        const auto found = documented->find(key);
        if (found == documented->end()) {
            ADD_FAILURE() << "bus-protocol.md has no row for " << key.first << " " << key.second
                          << " (arguments \"" << row.arguments << "\", reply \"" << row.reply
                          << "\")";
            continue;
        }
        if (found->second.arguments != row.arguments || found->second.reply != row.reply) {
            ADD_FAILURE() << "bus-protocol.md gives " << key.first << " " << key.second
                          << " arguments \"" << found->second.arguments << "\" and reply \""
                          << found->second.reply << "\"; the table gives \"" << row.arguments
                          << "\" and \"" << row.reply << "\"";
        }
        documented->erase(found);
    }
    for (const auto& [key, row] : *documented) {
        ADD_FAILURE() << "bus-protocol.md lists " << key.first << " " << key.second
                      << ", which the operation table does not have";
    }
}

}  // namespace
}  // namespace tintwick
