#include "officeextension/SetUndoAction.h"

#include <algorithm>
#include <com/sun/star/frame/DoubleInitializationException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/IndexOutOfBoundsException.hpp>
#include <cstddef>

#include "officeextension/ExtensionNames.h"

namespace tintwick {

using css::uno::Any;
using css::uno::Sequence;

void SetUndoAction::initialize(const Sequence<Any>& arguments) {
    const std::lock_guard lock(mutex_);
    if (initialized_) {
        throw css::frame::DoubleInitializationException();
    }
    if (arguments.getLength() != 1 || !(arguments[0] >>= title_)) {
        throw css::lang::IllegalArgumentException("the one argument is the step's title", *this, 0);
    }
    initialized_ = true;
}

OUString SetUndoAction::getTitle() {
    const std::lock_guard lock(mutex_);
    return title_;
}

std::vector<SetUndoAction::Change> SetUndoAction::snapshot() {
    const std::lock_guard lock(mutex_);
    return changes_;
}

// A shape deleted since the Set cannot take its colours back; the others
// still do, so one failure does not stop the rest.
void SetUndoAction::undo() {
    {
        const std::lock_guard lock(mutex_);
        undone_ = true;
    }
    const std::vector<Change> changes = snapshot();
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        try {
            change->shape->setPropertyValues(change->names, change->before);
        } catch (const css::uno::Exception&) {
        }
    }
}

void SetUndoAction::redo() {
    for (const Change& change : snapshot()) {
        try {
            change.shape->setPropertyValues(change.names, change.after);
        } catch (const css::uno::Exception&) {
        }
    }
}

SetUndoAction::Change SetUndoAction::changeOf(const Any& element) {
    Sequence<Any> parts;
    Change change;
    if (!(element >>= parts) || parts.getLength() != 4 || !(parts[0] >>= change.shape) ||
        !change.shape.is() || !(parts[1] >>= change.names) || !(parts[2] >>= change.before) ||
        !(parts[3] >>= change.after) || change.names.getLength() != change.before.getLength() ||
        change.names.getLength() != change.after.getLength()) {
        throw css::lang::IllegalArgumentException(
            "a change is {shape, property names, values before, values after}", *this, 1);
    }
    change.element = element;
    return change;
}

void SetUndoAction::checkOpen() {
    if (undone_) {
        throw css::lang::IllegalArgumentException("the step has been undone", *this, 1);
    }
}

void SetUndoAction::insertByIndex(sal_Int32 index, const Any& element) {
    Change change = changeOf(element);
    {
        const std::lock_guard lock(mutex_);
        checkOpen();
        if (index < 0 || std::size_t(index) > changes_.size()) {
            throw css::lang::IndexOutOfBoundsException();
        }
    }
    // Written outside the lock: the shape waits for LibreOffice's own lock,
    // which an Undo running meanwhile holds while it waits for this one.
    change.shape->setPropertyValues(change.names, change.after);
    const std::lock_guard lock(mutex_);
    // Undone while it was written: the undo missed this shape, so the next
    // step takes it, and writes the same values again.
    checkOpen();
    const auto at = static_cast<std::ptrdiff_t>(std::min(std::size_t(index), changes_.size()));
    changes_.insert(changes_.begin() + at, std::move(change));
}

// A change that was written stays in its step, or Undo would leave it.
void SetUndoAction::removeByIndex(sal_Int32) {
    throw css::uno::RuntimeException("a written change cannot leave its undo step", *this);
}

void SetUndoAction::replaceByIndex(sal_Int32, const Any&) {
    throw css::uno::RuntimeException("a written change cannot leave its undo step", *this);
}

sal_Int32 SetUndoAction::getCount() {
    const std::lock_guard lock(mutex_);
    return sal_Int32(changes_.size());
}

Any SetUndoAction::getByIndex(sal_Int32 index) {
    const std::lock_guard lock(mutex_);
    if (index < 0 || std::size_t(index) >= changes_.size()) {
        throw css::lang::IndexOutOfBoundsException();
    }
    return changes_[std::size_t(index)].element;
}

css::uno::Type SetUndoAction::getElementType() {
    return cppu::UnoType<Sequence<Any>>::get();
}

sal_Bool SetUndoAction::hasElements() {
    const std::lock_guard lock(mutex_);
    return !changes_.empty();
}

}  // namespace tintwick
