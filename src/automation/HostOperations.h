#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "automation/HostInterfaces.h"

namespace tintwick {

// How the drawing application's own type information reaches a member.
enum class MemberKind {
    PropertyGet,  // a read: no argument, gives a value
    PropertyPut,  // a write of one value
    Method,       // a call with its arguments, maybe giving a value
};

// Every typed operation of the interfaces of HostInterfaces.h, in their order,
// one row each:
//   X(interface, operation, host member, member kind, (parameters), (arguments))
// The operation is the role the exchange knows it by and the member the bus
// carries it as; the host member is the name the drawing application gives it
// in its type information, reached as the member kind says. The parameters
// are those of the interface's declaration and the arguments their names, so
// that a class implementing every interface can forward each operation.
// A row whose member or parameters do not match the declaration does not
// build, and neither does an operation of the interfaces without a row.
// clang-format off
#define TINTWICK_HOST_OPERATIONS(X)                                                              \
    X(ApplicationInterface,     StartSwitch,     Visible,        PropertyPut, (bool on), (on))  \
    X(ApplicationInterface,     CurrentDocument, ActiveDocument, PropertyGet, (), ())           \
    X(DocumentInterface,        SelectedShapes,  SelectionRange, PropertyGet, (), ())           \
    X(DocumentInterface,        SelectionShape,  Selection,      Method,      (), ())           \
    X(ShapeCollectionInterface, ShapeCount,      Count,          PropertyGet, (), ())           \
    X(ShapeInterface,           ShapeFill,       Fill,           PropertyGet, (), ())           \
    X(ShapeInterface,           ShapeOutline,    Outline,        PropertyGet, (), ())           \
    X(FillInterface,            FillKind,        Type,           PropertyGet, (), ())           \
    X(FillInterface,            FillColor,       UniformColor,   PropertyGet, (), ())           \
    X(OutlineInterface,         OutlineKind,     Type,           PropertyGet, (), ())           \
    X(OutlineInterface,         OutlineColor,    Color,          PropertyGet, (), ())           \
    X(ColorInterface,           ModelCode,       Type,           PropertyGet, (), ())           \
    X(ColorInterface,           ToRGB,           ConvertToRGB,   Method,      (), ())           \
    X(ColorInterface,           SetRGB,          RGBAssign,      Method,                        \
      (std::int32_t red, std::int32_t green, std::int32_t blue), (red, green, blue))            \
    X(ColorInterface,           RedValue,        RGBRed,         PropertyGet, (), ())           \
    X(ColorInterface,           GreenValue,      RGBGreen,       PropertyGet, (), ())           \
    X(ColorInterface,           BlueValue,       RGBBlue,        PropertyGet, (), ())           \
    X(ColorInterface,           ToCMYK,          ConvertToCMYK,  Method,      (), ())           \
    X(ColorInterface,           ToCMY,           ConvertToCMY,   Method,      (), ())           \
    X(ColorInterface,           ToHSB,           ConvertToHSB,   Method,      (), ())           \
    X(ColorInterface,           ToHLS,           ConvertToHLS,   Method,      (), ())           \
    X(ColorInterface,           ToBW,            ConvertToBW,    Method,      (), ())           \
    X(ColorInterface,           ToGray,          ConvertToGray,  Method,      (), ())           \
    X(ColorInterface,           ToYIQ,           ConvertToYIQ,   Method,      (), ())           \
    X(ColorInterface,           ToLab,           ConvertToLab,   Method,      (), ())           \
    X(ColorInterface,           CopyFrom,        CopyAssign,     Method,                        \
      (ColorInterface& other), (other))
// clang-format on

// A class that implements every interface at once: a proxy to another
// process, or a wrapper that forwards to another object.
class EveryHostInterface : public ApplicationInterface,
                           public DocumentInterface,
                           public ShapeCollectionInterface,
                           public ShapeInterface,
                           public FillInterface,
                           public OutlineInterface,
                           public ColorInterface {};

// One row of the table as data. The type letters are D-Bus's, which the bus
// carries the values in: b a boolean, i a 32-bit integer, o an object.
struct HostOperation {
    Guid interfaceId;
    std::string_view interfaceName;  // "ColorInterface"
    std::string_view name;           // "SetRGB"
    std::u16string_view role;        // the same, as a step names it
    std::string_view arguments;      // the parameters' type letters: "iii"
    std::string_view argumentNames;  // their names: "red, green, blue"
    std::string_view reply;          // what it gives: "" nothing, "i" or "o"
    std::u16string_view hostMember;  // the drawing application's name: u"RGBAssign"
    MemberKind kind;
    // Whether an object answers the operation's interface.
    bool (*answeredBy)(const HostObject& object);
};

namespace operation_detail {

template <class T>
inline constexpr bool kHostObjectHandle = false;
template <class T>
inline constexpr bool kHostObjectHandle<std::shared_ptr<T>> = std::is_base_of_v<HostObject, T>;

// The type letter of a parameter or of the value a result holds.
template <class T>
constexpr char Letter() {
    using Value = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<Value, bool>) {
        return 'b';
    } else if constexpr (std::is_same_v<Value, std::int32_t>) {
        return 'i';
    } else if constexpr (std::is_base_of_v<HostObject, Value> || kHostObjectHandle<Value>) {
        return 'o';
    } else {
        static_assert(std::is_same_v<Value, bool>,
                      "a typed operation takes and gives only bool, std::int32_t and host objects");
        return '?';
    }
}

template <class Result>
struct ReplyOf;
template <>
struct ReplyOf<HostStatus> {
    static constexpr char kLetters[] = "";
};
template <class T>
struct ReplyOf<HostResult<T>> {
    static constexpr char kLetters[] = {Letter<T>(), '\0'};
};

template <class Method>
struct Member;
template <class I, class R, class... P>
struct Member<R (I::*)(P...)> {
    using Interface = I;
    using Result = R;
    static constexpr char kArguments[] = {Letter<P>()..., '\0'};
    static constexpr std::string_view kReply = ReplyOf<R>::kLetters;
};

template <class I>
bool AnsweredBy(const HostObject& object) {
    return dynamic_cast<const I*>(&object) != nullptr;
}

// "(red, green, blue)" without its parentheses.
constexpr std::string_view Inside(std::string_view parenthesized) {
    return parenthesized.substr(1, parenthesized.size() - 2);
}

}  // namespace operation_detail

// The interface an operation belongs to and the result it gives, from its
// member: OperationResult<&ColorInterface::ToRGB> is HostStatus.
template <auto Method>
using OperationInterface = typename operation_detail::Member<decltype(Method)>::Interface;
template <auto Method>
using OperationResult = typename operation_detail::Member<decltype(Method)>::Result;

// The row of an operation, from its member: HostOperationOf<&ColorInterface::ToRGB>().
// A member the table does not list has no row.
template <auto Method>
struct HostOperationRow;

#define TINTWICK_HOST_OPERATION_ROW(Interface, Operation, HostMember, Kind, Parameters, Arguments) \
    template <>                                                                                    \
    struct HostOperationRow<&Interface::Operation> {                                               \
        using Member = operation_detail::Member<decltype(&Interface::Operation)>;                  \
        static constexpr HostOperation kRow{Interface::kInterfaceId,                               \
                                            #Interface,                                            \
                                            #Operation,                                            \
                                            u"" #Operation,                                        \
                                            Member::kArguments,                                    \
                                            operation_detail::Inside(#Arguments),                  \
                                            Member::kReply,                                        \
                                            u"" #HostMember,                                       \
                                            MemberKind::Kind,                                      \
                                            &operation_detail::AnsweredBy<Interface>};             \
    };
TINTWICK_HOST_OPERATIONS(TINTWICK_HOST_OPERATION_ROW)
#undef TINTWICK_HOST_OPERATION_ROW

template <auto Method>
constexpr const HostOperation& HostOperationOf() {
    return HostOperationRow<Method>::kRow;
}

#define TINTWICK_HOST_OPERATION_ENTRY(Interface, Operation, ...) \
    HostOperationRow<&Interface::Operation>::kRow,
// Every row, in the order of the table.
inline constexpr HostOperation kHostOperations[] = {
    TINTWICK_HOST_OPERATIONS(TINTWICK_HOST_OPERATION_ENTRY)};
#undef TINTWICK_HOST_OPERATION_ENTRY

// The row of `name` on an interface (without a name, the interface's first
// row), or null.
constexpr const HostOperation* FindHostOperation(const Guid& interfaceId,
                                                 std::string_view name = {}) {
    for (const HostOperation& operation : kHostOperations) {
        if (operation.interfaceId == interfaceId && (name.empty() || operation.name == name)) {
            return &operation;
        }
    }
    return nullptr;
}

namespace operation_detail {

constexpr std::size_t CountInterfaces() {
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::size(kHostOperations); ++i) {
        count += i == 0 || kHostOperations[i].interfaceId != kHostOperations[i - 1].interfaceId;
    }
    return count;
}

// Whether the rows of each interface stand together, as kHostInterfaceIds needs.
constexpr bool RowsGroupedByInterface() {
    for (std::size_t i = 1; i < std::size(kHostOperations); ++i) {
        for (std::size_t j = 0; j + 1 < i; ++j) {
            if (kHostOperations[j].interfaceId == kHostOperations[i].interfaceId &&
                kHostOperations[i - 1].interfaceId != kHostOperations[i].interfaceId) {
                return false;
            }
        }
    }
    return true;
}
static_assert(RowsGroupedByInterface(), "the rows of one interface stand together in the table");

}  // namespace operation_detail

// The typed interfaces, in the order of the table, whose rows keep each
// interface's operations together.
inline constexpr auto kHostInterfaceIds = [] {
    std::array<Guid, operation_detail::CountInterfaces()> ids{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(kHostOperations); ++i) {
        if (i == 0 || kHostOperations[i].interfaceId != kHostOperations[i - 1].interfaceId) {
            ids[next++] = kHostOperations[i].interfaceId;
        }
    }
    return ids;
}();

// In a class deriving from EveryHostInterface: declares each operation as an
// override (TINTWICK_HOST_OPERATIONS(TINTWICK_DECLARE_HOST_OPERATION)).
#define TINTWICK_DECLARE_HOST_OPERATION(Interface, Operation, HostMember, Kind, Parameters, \
                                        Arguments)                                          \
    ::tintwick::OperationResult<&Interface::Operation> Operation Parameters override;

// The macros' arguments are a type, a name and a parenthesised parameter or
// argument list, which parentheses around them would break.
// NOLINTBEGIN(bugprone-macro-parentheses)

// In a class deriving from EveryHostInterface: defines each operation as a
// call of the class's own `perform<&Interface::Operation>(arguments...)`.
#define TINTWICK_PERFORM_HOST_OPERATION(Interface, Operation, HostMember, Kind, Parameters, \
                                        Arguments)                                          \
    ::tintwick::OperationResult<&Interface::Operation> Operation Parameters override {      \
        return perform<&Interface::Operation> Arguments;                                    \
    }

namespace operation_detail {

// A row restates its operation's parameters so that forwarding classes can be
// written from the table; they must be the declaration's own.
#define TINTWICK_CHECK_HOST_OPERATION_PARAMETERS(Interface, Operation, HostMember, Kind,           \
                                                 Parameters, Arguments)                            \
    static_assert(std::is_same_v<decltype(&Interface::Operation),                                  \
                                 OperationResult<&Interface::Operation>(Interface::*) Parameters>, \
                  "the row of " #Interface "::" #Operation                                         \
                  " gives other parameters than its declaration in HostInterfaces.h");
TINTWICK_HOST_OPERATIONS(TINTWICK_CHECK_HOST_OPERATION_PARAMETERS)
#undef TINTWICK_CHECK_HOST_OPERATION_PARAMETERS
// NOLINTEND(bugprone-macro-parentheses)

// Overrides what every object answers and each row of the table, nothing
// else, so it is abstract exactly when an interface declares an operation the
// table has no row for. Never defined: only its completeness is asked.
class EveryRowOverridden final : public EveryHostInterface {
    HostResult<ObjectRef> queryInterface(const Guid& interfaceId) override;
    HostResult<Variant> invoke(std::u16string_view member, std::span<Argument> arguments) override;
    HostResult<std::shared_ptr<Enumerator>> newEnum() override;
    TINTWICK_HOST_OPERATIONS(TINTWICK_DECLARE_HOST_OPERATION)
};
static_assert(!std::is_abstract_v<EveryRowOverridden>,
              "an interface in HostInterfaces.h declares an operation that "
              "TINTWICK_HOST_OPERATIONS has no row for");

}  // namespace operation_detail

}  // namespace tintwick
