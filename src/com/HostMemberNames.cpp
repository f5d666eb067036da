#include "com/HostMemberNames.h"

#include <iterator>

#include "automation/HostIdentifiers.h"

namespace tintwick {
namespace {

using K = MemberKind;

// The drawing application's own member names for the operations the
// exchange takes, from its automation object model (Application, Document,
// ShapeRange, Shape, Fill, Outline and Color). Each role is looked up by its
// interface, since the same name (Type) means different things on different
// interfaces.
constexpr HostMember kMembers[] = {
    {u"StartSwitch", kApplicationInterface, u"Visible", K::PropertyPut},
    {u"CurrentDocument", kApplicationInterface, u"ActiveDocument", K::PropertyGet},
    {u"SelectedShapes", kDocumentInterface, u"SelectionRange", K::PropertyGet},
    {u"SelectionShape", kDocumentInterface, u"Selection", K::PropertyGet},
    {u"ShapeCount", kShapeCollectionInterface, u"Count", K::PropertyGet},
    {u"ShapeFill", kShapeInterface, u"Fill", K::PropertyGet},
    {u"ShapeOutline", kShapeInterface, u"Outline", K::PropertyGet},
    {u"FillKind", kFillInterface, u"Type", K::PropertyGet},
    {u"FillColor", kFillInterface, u"UniformColor", K::PropertyGet},
    {u"OutlineKind", kOutlineInterface, u"Type", K::PropertyGet},
    {u"OutlineColor", kOutlineInterface, u"Color", K::PropertyGet},
    {u"ModelCode", kColorInterface, u"Type", K::PropertyGet},
    {u"ToRGB", kColorInterface, u"ConvertToRGB", K::Method},
    {u"SetRGB", kColorInterface, u"RGBAssign", K::Method},
    {u"RedValue", kColorInterface, u"RGBRed", K::PropertyGet},
    {u"GreenValue", kColorInterface, u"RGBGreen", K::PropertyGet},
    {u"BlueValue", kColorInterface, u"RGBBlue", K::PropertyGet},
    {u"ToCMYK", kColorInterface, u"ConvertToCMYK", K::Method},
    {u"ToCMY", kColorInterface, u"ConvertToCMY", K::Method},
    {u"ToHSB", kColorInterface, u"ConvertToHSB", K::Method},
    {u"ToHLS", kColorInterface, u"ConvertToHLS", K::Method},
    {u"ToBW", kColorInterface, u"ConvertToBW", K::Method},
    {u"ToGray", kColorInterface, u"ConvertToGray", K::Method},
    {u"ToYIQ", kColorInterface, u"ConvertToYIQ", K::Method},
    {u"ToLab", kColorInterface, u"ConvertToLab", K::Method},
    {u"CopyFrom", kColorInterface, u"CopyAssign", K::Method},
};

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
    return std::begin(kMembers);
}

const HostMember* HostMemberTable::end() const {
    return std::end(kMembers);
}

HostMemberTable AllHostMembers() {
    return {};
}

}  // namespace tintwick
