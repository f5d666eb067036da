#include "officeextension/ControllerLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/DoubleInitializationException.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>

#include "officeextension/ExtensionNames.h"

namespace tintwick {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;

struct ControllerLock::Held {
    std::mutex mutex;
    std::condition_variable ended;
    Reference<css::frame::XModel> model;
    Reference<css::beans::XPropertySet> written;

    // Waits until the lock has ended, or until `step` has taken no change
    // for kLongestMs (no step: kLongestMs have passed), then ends it.
    void endWhenIdle(const Reference<css::container::XIndexAccess>& step) {
        using Clock = std::chrono::steady_clock;
        Clock::time_point idleSince = Clock::now();
        sal_Int32 changes = -1;
        std::unique_lock lock(mutex);
        for (;;) {
            const auto look = step.is() ? std::chrono::milliseconds(kLookMs)
                                        : std::chrono::milliseconds(kLongestMs);
            if (ended.wait_for(lock, look, [&] { return !model.is(); })) {
                return;
            }
            lock.unlock();
            sal_Int32 now = changes;
            try {
                now = step.is() ? step->getCount() : changes;
            } catch (const css::uno::Exception&) {
                // Only a step of another kind would throw: time alone counts.
            }
            lock.lock();
            if (now != changes) {
                changes = now;
                idleSince = Clock::now();
            }
            if (Clock::now() - idleSince >= std::chrono::milliseconds(kLongestMs)) {
                break;
            }
        }
        lock.unlock();
        end();
    }

    // Unlocks once, whoever comes first. LibreOffice's own lock is taken
    // outside this one: the thread asking may hold LibreOffice's.
    void end() {
        Reference<css::frame::XModel> locked;
        Reference<css::beans::XPropertySet> shape;
        {
            const std::lock_guard lock(mutex);
            // The SDK's references have no move outside LibreOffice's own
            // build: copy, then clear.
            locked = model;
            model.clear();
            shape = written;
            written.clear();
        }
        ended.notify_all();
        if (!locked.is()) {
            return;
        }
        try {
            locked->unlockControllers();
            // While locked, LibreOffice announced none of the changes, so
            // the page previews still show the old colours: one shape
            // written again, unchanged, has the page's views follow.
            if (shape.is()) {
                shape->setPropertyValue("FillColor", shape->getPropertyValue("FillColor"));
            }
        } catch (const css::uno::Exception&) {
            // The document or the shape has gone meanwhile.
        }
    }
};

ControllerLock::~ControllerLock() {
    if (held_) {
        held_->end();
    }
}

void ControllerLock::initialize(const Sequence<Any>& arguments) {
    Reference<css::frame::XModel> model;
    Reference<css::beans::XPropertySet> written;
    Reference<css::container::XIndexAccess> step;
    const sal_Int32 count = arguments.getLength();
    if (count < 1 || count > 3 || !(arguments[0] >>= model) || !model.is() ||
        (count >= 2 && arguments[1].hasValue() && !(arguments[1] >>= written)) ||
        (count == 3 && !(arguments[2] >>= step))) {
        throw css::lang::IllegalArgumentException(
            "the arguments are the document and, if any, a shape written and the undo step", *this,
            0);
    }
    if (held_) {
        throw css::frame::DoubleInitializationException();
    }
    held_ = std::make_shared<Held>();
    model->lockControllers();
    held_->model = model;
    held_->written = written;
    // Detached: an end that waits for LibreOffice's lock must not hold up
    // whoever releases this object.
    std::thread([held = held_, step] { held->endWhenIdle(step); }).detach();
}

void ControllerLock::cancel() {
    if (held_) {
        held_->end();
    }
}

}  // namespace tintwick
