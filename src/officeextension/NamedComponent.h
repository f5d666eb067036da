#pragma once

#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/uno/Sequence.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <rtl/ustring.hxx>

namespace tintwick {

// A component of the extension over `Helper` (a cppu::WeakImplHelperN whose
// interfaces end with XServiceInfo): the names LibreOffice's loader and its
// lookups ask of it, its implementation's and the one service it offers.
template <typename Helper, const char* Implementation, const char* Service>
class NamedComponent : public Helper {
  public:
    static constexpr const char* kImplementationName = Implementation;
    static constexpr const char* kServiceName = Service;

    ::rtl::OUString SAL_CALL getImplementationName() override {
        return ::rtl::OUString::createFromAscii(Implementation);
    }
    sal_Bool SAL_CALL supportsService(const ::rtl::OUString& name) override {
        return cppu::supportsService(this, name);
    }
    ::com::sun::star::uno::Sequence<::rtl::OUString> SAL_CALL getSupportedServiceNames() override {
        const ::rtl::OUString name = ::rtl::OUString::createFromAscii(Service);
        return {&name, 1};
    }
};

}  // namespace tintwick
