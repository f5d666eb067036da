#pragma once

#include <memory>

#include <com/sun/star/lang/XInitialization.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCancellable.hpp>
#include <cppuhelper/implbase3.hxx>

#include "officeextension/ExtensionNames.h"
#include "officeextension/NamedComponent.h"

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

inline constexpr char kControllerLockImplementation[] = "org.tintwick.comp.ControllerLock";

// Keeps a drawing's controllers locked while a Set writes into many of its
// shapes, so that LibreOffice does not update the selection's views after
// every single write, and lets go however the bridge that asked for it ends.
//
// initialize takes the document (an XModel), a shape the Set writes (an
// XPropertySet; void if none) and, if any, the Set's undo step (an
// XIndexAccess), and locks the document's controllers. cancel unlocks them,
// and writes the shape's fill colour again unchanged, so that LibreOffice
// announces the change it held back; so does the lock's end, which comes
// when the bridge releases it or dies (LibreOffice then drops every
// reference the bridge held), and, whatever the bridge does (a bridge
// stopped midway holds it still), kLongestMs after the step took its last
// change (without a step, after the lock was taken): a long Set stays
// locked while it writes.
class ControllerLock
    : public NamedComponent<cppu::WeakImplHelper3<css::lang::XInitialization,
                                                  css::util::XCancellable, css::lang::XServiceInfo>,
                            kControllerLockImplementation, kControllerLockService> {
  public:
    static constexpr int kLongestMs = 3000;
    // How often the step is looked at for new changes.
    static constexpr int kLookMs = 250;

    ~ControllerLock() override;

    // XInitialization
    void SAL_CALL initialize(const css::uno::Sequence<css::uno::Any>& arguments) override;

    // XCancellable
    void SAL_CALL cancel() override;

  private:
    struct Held;
    // Shared with the thread that ends the lock at the latest, which may
    // outlive this object.
    std::shared_ptr<Held> held_;
};

}  // namespace tintwick
