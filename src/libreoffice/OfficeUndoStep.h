#pragma once

#include <mutex>
#include <vector>

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/document/XUndoAction.hpp>
#include <cppuhelper/implbase1.hxx>

#include "libreoffice/OfficeText.h"

namespace css = ::com::sun::star;

namespace tintwick {

// One Set on LibreOffice's undo stack: Undo puts back every shape's fill or
// outline as it was before the Set, Redo writes the Set's colours again.
// LibreOffice calls it from its side of the pipe, on a thread of the UNO
// bridge; the bridge keeps adding changes to it while the Set runs.
class OfficeUndoStep : public cppu::WeakImplHelper1<css::document::XUndoAction> {
  public:
    // Properties of one shape before and after the Set, by their sorted names.
    struct Change {
        css::uno::Reference<css::beans::XMultiPropertySet> shape;
        css::uno::Sequence<OUString> names;
        css::uno::Sequence<css::uno::Any> before;
        css::uno::Sequence<css::uno::Any> after;
    };

    explicit OfficeUndoStep(OUString title) : title_(std::move(title)) {}

    // False once the step has been undone: a later change belongs to a new step.
    bool add(Change change);

    OUString SAL_CALL getTitle() override { return title_; }
    void SAL_CALL undo() override;
    void SAL_CALL redo() override;

  private:
    std::vector<Change> snapshot();

    const OUString title_;
    std::mutex mutex_;
    std::vector<Change> changes_;
    bool undone_ = false;
};

}  // namespace tintwick
