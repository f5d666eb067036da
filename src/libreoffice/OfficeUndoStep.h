#pragma once

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <optional>

#include "libreoffice/OfficeDirectWrites.h"
#include "libreoffice/OfficeText.h"

namespace css = ::com::sun::star;

namespace tintwick {

// The bridge's end of one Set's step on a document's undo stack. The step
// itself is an object of LibreOffice's own process, made by Tintwick's
// extension there, so that Undo and Redo keep working after the bridge has
// stopped, died or reconnected; the bridge only hands it the changes, and the
// step writes each into its shape as it takes it.
class OfficeUndoStep {
  public:
    // Properties of one shape before and after the Set, by their sorted names.
    struct Change {
        css::uno::Reference<css::beans::XMultiPropertySet> shape;
        css::uno::Sequence<OUString> names;
        css::uno::Sequence<css::uno::Any> before;
        css::uno::Sequence<css::uno::Any> after;
        // The same change as the extension's reader knows the shape, where
        // it may go over the write channel.
        std::optional<writechannel::Change> direct;
    };

    // `undo` is the document's undo manager; without one the changes are
    // written with no step. `direct` (may be null) hands the changes over
    // the write channel where it can.
    OfficeUndoStep(const css::uno::Reference<css::uno::XComponentContext>& office,
                   const css::uno::Reference<css::document::XUndoManager>& undo,
                   const OUString& title, OfficeDirectWrites* direct);

    // Makes the step in LibreOffice unless it has one; false when LibreOffice
    // cannot, for want of the extension. Called before the Set's first write,
    // so that no shape is changed without a step to take it back.
    bool prepare();

    // Writes the change into its shape and keeps it in the step; the step
    // goes on the undo stack with its first change. A step the user has
    // undone meanwhile takes no more: a new step takes this change.
    void write(const Change& change);

    // The step in LibreOffice; null before prepare().
    const css::uno::Reference<css::container::XIndexContainer>& changes() const { return step_; }

  private:
    css::uno::Reference<css::container::XIndexContainer> make();
    void insert(sal_Int32 position, const Change& change);

    css::uno::Reference<css::uno::XComponentContext> office_;
    css::uno::Reference<css::document::XUndoManager> undo_;
    OUString title_;
    OfficeDirectWrites* direct_;
    css::uno::Reference<css::container::XIndexContainer> step_;
    sal_Int32 changes_ = 0;
};

// Why a Set is refused where LibreOffice lacks the extension.
std::u16string MissingExtensionReason();

}  // namespace tintwick
