#pragma once

#include <mutex>
#include <vector>

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/document/XUndoAction.hpp>
#include <com/sun/star/lang/XInitialization.hpp>
#include <cppuhelper/implbase4.hxx>

#include "officeextension/ExtensionNames.h"
#include "officeextension/NamedComponent.h"

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

inline constexpr char kSetUndoActionImplementation[] = "org.tintwick.comp.SetUndoAction";

// One Set on a document's undo stack, living inside LibreOffice so that Undo
// and Redo work whatever has become of the bridge that made it.
//
// initialize takes the title. Each change is handed over with insertByIndex
// as {shape, property names, values before, values of the Set}; handing it
// over writes the Set's values into the shape, so that the step holds exactly
// what was written and the bridge needs no call of its own for the write.
// Once the step has been undone it takes no further change (an
// IllegalArgumentException): a later one belongs to a new step.
class SetUndoAction
    : public NamedComponent<
          cppu::WeakImplHelper4<css::document::XUndoAction, css::lang::XInitialization,
                                css::container::XIndexContainer, css::lang::XServiceInfo>,
          kSetUndoActionImplementation, kSetUndoActionService> {
  public:
    // XInitialization
    void SAL_CALL initialize(const css::uno::Sequence<css::uno::Any>& arguments) override;

    // XUndoAction
    OUString SAL_CALL getTitle() override;
    void SAL_CALL undo() override;
    void SAL_CALL redo() override;

    // XIndexContainer
    void SAL_CALL insertByIndex(sal_Int32 index, const css::uno::Any& element) override;
    void SAL_CALL removeByIndex(sal_Int32 index) override;
    void SAL_CALL replaceByIndex(sal_Int32 index, const css::uno::Any& element) override;
    sal_Int32 SAL_CALL getCount() override;
    css::uno::Any SAL_CALL getByIndex(sal_Int32 index) override;
    css::uno::Type SAL_CALL getElementType() override;
    sal_Bool SAL_CALL hasElements() override;

  private:
    struct Change {
        css::uno::Reference<css::beans::XMultiPropertySet> shape;
        css::uno::Sequence<OUString> names;
        css::uno::Sequence<css::uno::Any> before;
        css::uno::Sequence<css::uno::Any> after;
        css::uno::Any element;
    };
    Change changeOf(const css::uno::Any& element);
    void checkOpen();
    std::vector<Change> snapshot();

    std::mutex mutex_;
    bool initialized_ = false;
    OUString title_;
    std::vector<Change> changes_;
    bool undone_ = false;
};

}  // namespace tintwick
