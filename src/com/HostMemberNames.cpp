#include "com/HostMemberNames.h"

#include <array>
#include <iterator>

namespace tintwick {
namespace {

// Where every row below was read: the drawing application's type library
// "Vector Graphics Core 14.0 Type Library" (VGCoreAuto.tlb, LIBID
// {95E23C91-BC5A-49F3-8CD1-1FC515597048}, version 14.0) as imported into
// Delphi in the public repository zzsun777/Delphi (the file
// cdrPlugin1/X4/VGCore_TLB.pas). The later X8 import there was reported to
// agree on every row; this table was read from the X4 one only.
constexpr std::u16string_view kVgCore14 =
    u"VGCoreAuto.tlb 14.0 as imported in zzsun777/Delphi, cdrPlugin1/X4/VGCore_TLB.pas";

// The declaration of one member: its interface, its name, its kind and its
// DISPID. A property with a get and a put has one row per half.
struct Declaration {
    Guid interfaceId;
    std::u16string_view name;
    MemberKind kind;
    long dispatchId;
};

constexpr Declaration kDeclarations[] = {
    {kApplicationInterface, u"Visible", MemberKind::PropertyGet, 1610743810},
    {kApplicationInterface, u"Visible", MemberKind::PropertyPut, 1610743810},
    {kApplicationInterface, u"ActiveDocument", MemberKind::PropertyGet, 1610743813},
    {kApplicationInterface, u"CreateColor", MemberKind::Method, 1610743823},
    {kDocumentInterface, u"Selection", MemberKind::Method, 1610743835},
    {kDocumentInterface, u"SelectionRange", MemberKind::PropertyGet, 1610743852},
    {kShapeCollectionInterface, u"Count", MemberKind::PropertyGet, 1610743812},
    {kShapeCollectionInterface, u"_NewEnum", MemberKind::PropertyGet, -4},
    {kShapeCollectionInterface, u"Item", MemberKind::PropertyGet, 0},
    {kShapeInterface, u"Fill", MemberKind::PropertyGet, 1610743830},
    {kShapeInterface, u"Outline", MemberKind::PropertyGet, 1610743829},
    {kFillInterface, u"Type", MemberKind::PropertyGet, 1610743808},
    {kFillInterface, u"UniformColor", MemberKind::PropertyGet, 1610743809},
    {kOutlineInterface, u"Type", MemberKind::PropertyGet, 1610743813},
    {kOutlineInterface, u"Color", MemberKind::PropertyGet, 1610743810},
    {kColorInterface, u"Type", MemberKind::PropertyGet, 1610743810},
    {kColorInterface, u"RGBAssign", MemberKind::Method, 1610743811},
    {kColorInterface, u"RGBRed", MemberKind::PropertyGet, 1610743812},
    {kColorInterface, u"RGBGreen", MemberKind::PropertyGet, 1610743814},
    {kColorInterface, u"RGBBlue", MemberKind::PropertyGet, 1610743816},
    {kColorInterface, u"ConvertToRGB", MemberKind::Method, 1610743818},
    {kColorInterface, u"ConvertToCMYK", MemberKind::Method, 1610743828},
    {kColorInterface, u"ConvertToCMY", MemberKind::Method, 1610743836},
    {kColorInterface, u"ConvertToHSB", MemberKind::Method, 1610743844},
    {kColorInterface, u"ConvertToHLS", MemberKind::Method, 1610743852},
    {kColorInterface, u"ConvertToBW", MemberKind::Method, 1610743856},
    {kColorInterface, u"ConvertToGray", MemberKind::Method, 1610743860},
    {kColorInterface, u"ConvertToYIQ", MemberKind::Method, 1610743873},
    {kColorInterface, u"ConvertToLab", MemberKind::Method, 1610743881},
    {kColorInterface, u"CopyAssign", MemberKind::Method, 1610743864},
};

constexpr const Declaration* FindDeclaration(const Guid& interfaceId, std::u16string_view name,
                                             MemberKind kind) {
    for (const Declaration& declaration : kDeclarations) {
        if (declaration.interfaceId == interfaceId && declaration.name == name &&
            declaration.kind == kind) {
            return &declaration;
        }
    }
    return nullptr;
}

constexpr bool IsRead(const HostOperation& operation) {
    return operation.arguments.empty() && !operation.reply.empty();
}

constexpr bool EveryOperationDeclared() {
    for (const HostOperation& operation : kHostOperations) {
        if (FindDeclaration(operation.interfaceId, operation.hostMember, operation.kind) ==
            nullptr) {
            return false;
        }
    }
    return true;
}
static_assert(EveryOperationDeclared(),
              "every typed operation names a member the host's type library declares so");

// The members for the operations the exchange takes. Each role is looked up
// by its interface, since the same name (Type) means different things on
// different interfaces.
constexpr auto kMembers = [] {
    std::array<HostMember, std::size(kHostOperations)> members{};
    for (std::size_t i = 0; i < members.size(); ++i) {
        const HostOperation& operation = kHostOperations[i];
        const Declaration* declared =
            FindDeclaration(operation.interfaceId, operation.hostMember, operation.kind);
        members[i] = {operation.role, operation.interfaceId, operation.hostMember,
                      operation.kind, IsRead(operation),     declared->dispatchId,
                      kVgCore14};
    }
    return members;
}();

HostMember Declared(const Guid& interfaceId, std::u16string_view name, MemberKind kind, bool read) {
    const Declaration* declared = FindDeclaration(interfaceId, name, kind);
    return {name, interfaceId, name, kind, read, declared->dispatchId, kVgCore14};
}

}  // namespace

std::optional<HostMember> FindHostMember(const Guid& interfaceId, std::u16string_view role) {
    for (const HostMember& member : kMembers) {
        if (member.interfaceId == interfaceId && member.role == role) {
            return member;
        }
    }
    return std::nullopt;
}

const HostMember* HostMemberTable::begin() const {
    return kMembers.data();
}

const HostMember* HostMemberTable::end() const {
    return kMembers.data() + kMembers.size();
}

HostMemberTable AllHostMembers() {
    return {};
}

HostMember CollectionEnumeratorMember() {
    return Declared(kShapeCollectionInterface, u"_NewEnum", MemberKind::PropertyGet, true);
}

HostMember CollectionItemMember() {
    return Declared(kShapeCollectionInterface, u"Item", MemberKind::PropertyGet, false);
}

HostMember CreateColorMember() {
    return Declared(kApplicationInterface, u"CreateColor", MemberKind::Method, false);
}

}  // namespace tintwick
