/*
 * Turns the property changes of one Set into a single undo step living in LibreOffice. prepare()
 * may create that step early, otherwise the first write() does; each write() then inserts its
 * change at the next position, over the write channel if that accepts it and over UNO if not. Only
 * the first insertion puts the step on the undo stack. With no undo manager, write() sets the
 * properties directly and no step is made.
 */
#include "libreoffice/OfficeUndoStep.h"

#include <com/sun/star/document/XUndoAction.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>

#include "officeextension/ExtensionNames.h"

namespace tintwick {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;

// Outside LibreOffice's own build the SDK's references and strings have no
// move constructors: they are copied.
OfficeUndoStep::OfficeUndoStep(const Reference<css::uno::XComponentContext>& office,
                               const Reference<css::document::XUndoManager>& undo,
                               const OUString& title, OfficeDirectWrites* direct)
    : office_(office), undo_(undo), title_(title), direct_(direct) {}

// The query gives a null reference when no object came back or it lacks the interface, so callers
// test the result instead of catching an exception.
Reference<css::container::XIndexContainer> OfficeUndoStep::make() {
    const Any title(title_);
    return Reference<css::container::XIndexContainer>(
        office_->getServiceManager()->createInstanceWithArgumentsAndContext(
            OUString::createFromAscii(kSetUndoActionService), {&title, 1}, office_),
        UNO_QUERY);
}

// True also when there is no undo manager, since write() then needs no step. After a failure step_
// stays null, so a later call tries again.
bool OfficeUndoStep::prepare() {
    if (!undo_.is() || step_.is()) {
        return true;
    }
    step_ = make();
    return step_.is();
}

// Needs a non-null step_, which write() ensures. Both routes use the same position.
void OfficeUndoStep::insert(sal_Int32 position, const Change& change) {
    if (direct_ && change.direct && direct_->insert(step_, position, *change.direct)) {
        return;
    }
    step_->insertByIndex(position, Any(SequenceOf<Any>({Any(change.shape), Any(change.names),
                                                        Any(change.before), Any(change.after)})));
}

void OfficeUndoStep::write(const Change& change) {
    if (!undo_.is()) {
        change.shape->setPropertyValues(change.names, change.after);
        return;
    }
    if (!step_.is() && !prepare()) {
        throw css::uno::RuntimeException(UnoText(MissingExtensionReason()));
    }
    // changes_ is the next free position: after two changes the third goes in at 2. If the step
    // refuses it, a new step takes that change at 0 and the count restarts at 1.
    if (changes_ > 0) {
        try {
            insert(changes_, change);
            ++changes_;
            return;
        } catch (const css::lang::IllegalArgumentException&) {
            // Undone since its last change.
            step_ = make();
            changes_ = 0;
            if (!step_.is()) {
                throw css::uno::RuntimeException(UnoText(MissingExtensionReason()));
            }
        }
    }
    // The insertion comes before addUndoAction(), so if it throws, no empty step lands on the undo
    // stack.
    insert(0, change);
    changes_ = 1;
    undo_->addUndoAction(Reference<css::document::XUndoAction>(step_, css::uno::UNO_QUERY_THROW));
}

std::u16string MissingExtensionReason() {
    return u"Tintwick's extension for LibreOffice (" + std::u16string(kExtensionFile) +
           u") is not installed, and without it LibreOffice could not undo the change; "
           u"install it with \"unopkg add " +
           std::u16string(kExtensionFile) + u"\" and start LibreOffice again";
}

}  // namespace tintwick
