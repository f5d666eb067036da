#pragma once

#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase2.hxx>

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

// Reads the colours of many selected shapes in one call, inside LibreOffice,
// so that the bridge does not wait for an answer per shape and property.
//
// execute takes "Shapes" (the selection: a collection of shapes, or one
// shape), "From" and "Count" (a range of its indices). It answers one element
// per index of the range that the selection has: void where the selected
// object is no shape, else the shape's members (a group's shapes in depth,
// groups left out; a shape is its own one member), each as {its properties
// (XMultiPropertySet), the values of FillColor, FillStyle, LineColor and
// LineStyle (void where the shape has no such property), whether it is a
// table}.
class SelectionReader : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
  public:
    static constexpr char kImplementationName[] = "org.tintwick.comp.SelectionReader";

    // XJob
    css::uno::Any SAL_CALL
    execute(const css::uno::Sequence<css::beans::NamedValue>& arguments) override;

    // XServiceInfo
    OUString SAL_CALL getImplementationName() override;
    sal_Bool SAL_CALL supportsService(const OUString& name) override;
    css::uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override;
};

}  // namespace tintwick
