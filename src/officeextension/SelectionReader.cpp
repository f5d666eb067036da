#include "officeextension/SelectionReader.h"

#include <vector>

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <cppuhelper/supportsservice.hxx>

#include "officeextension/ExtensionNames.h"

namespace tintwick {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

// In the sorted order LibreOffice's multiple-property calls take.
const Sequence<OUString>& ColorProperties() {
    static const OUString kNames[] = {"FillColor", "FillStyle", "LineColor", "LineStyle"};
    static const Sequence<OUString> names(kNames, 4);
    return names;
}

void CollectMembers(const Reference<css::drawing::XShape>& shape, std::vector<Any>& members) {
    const Reference<css::container::XIndexAccess> group(shape, UNO_QUERY);
    if (group.is()) {
        for (sal_Int32 i = 0, n = group->getCount(); i < n; ++i) {
            Reference<css::drawing::XShape> member;
            if (group->getByIndex(i) >>= member) {
                CollectMembers(member, members);
            }
        }
        return;
    }
    const Reference<css::beans::XMultiPropertySet> properties(shape, UNO_QUERY);
    if (!properties.is()) {
        return;
    }
    const Sequence<Any> values = properties->getPropertyValues(ColorProperties());
    bool table = false;
    if (!values[1].hasValue() || !values[3].hasValue()) {
        // A table names no service of its own; its template is its own.
        const Reference<css::beans::XPropertySet> kind(shape, UNO_QUERY);
        table = kind.is() && kind->getPropertySetInfo()->hasPropertyByName("TableTemplate");
    }
    const Any parts[] = {Any(properties), Any(values), Any(table)};
    members.push_back(Any(Sequence<Any>(parts, 3)));
}

}  // namespace

Any SelectionReader::execute(const Sequence<css::beans::NamedValue>& arguments) {
    Reference<css::uno::XInterface> shapes;
    sal_Int32 from = -1;
    sal_Int32 count = -1;
    for (const css::beans::NamedValue& argument : arguments) {
        if (argument.Name == "Shapes") {
            argument.Value >>= shapes;
        } else if (argument.Name == "From") {
            argument.Value >>= from;
        } else if (argument.Name == "Count") {
            argument.Value >>= count;
        }
    }
    if (!shapes.is() || from < 0 || count < 0) {
        throw css::lang::IllegalArgumentException(
            "the arguments are Shapes, From and Count (not negative)", *this, 0);
    }
    // One shape, a group too, is a selection of one.
    const Reference<css::drawing::XShape> one(shapes, UNO_QUERY);
    const Reference<css::container::XIndexAccess> many(shapes, UNO_QUERY);
    const sal_Int32 size = one.is() ? 1 : many.is() ? many->getCount() : 0;
    std::vector<Any> answer;
    for (sal_Int32 index = from; index < size && index - from < count; ++index) {
        Reference<css::drawing::XShape> shape = one;
        if (!one.is()) {
            many->getByIndex(index) >>= shape;
        }
        if (!shape.is()) {
            answer.emplace_back();
            continue;
        }
        std::vector<Any> members;
        CollectMembers(shape, members);
        answer.push_back(Any(Sequence<Any>(members.data(), sal_Int32(members.size()))));
    }
    return Any(Sequence<Any>(answer.data(), sal_Int32(answer.size())));
}

OUString SelectionReader::getImplementationName() {
    return OUString::createFromAscii(kImplementationName);
}

sal_Bool SelectionReader::supportsService(const OUString& name) {
    return cppu::supportsService(this, name);
}

Sequence<OUString> SelectionReader::getSupportedServiceNames() {
    const OUString name = OUString::createFromAscii(kSelectionReaderService);
    return Sequence<OUString>(&name, 1);
}

}  // namespace tintwick
