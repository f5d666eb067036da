#include "officeextension/ControllerLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/DoubleInitializationException.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <cppuhelper/supportsservice.hxx>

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
    if (arguments.getLength() < 1 || arguments.getLength() > 2 || !(arguments[0] >>= model) ||
        !model.is() || (arguments.getLength() == 2 && !(arguments[1] >>= written))) {
        throw css::lang::IllegalArgumentException(
            "the arguments are the document and, if any, a shape written", *this, 0);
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
    std::thread([held = held_] {
        std::unique_lock lock(held->mutex);
        if (held->ended.wait_for(lock, std::chrono::milliseconds(kLongestMs),
                                 [&] { return !held->model.is(); })) {
            return;
        }
        lock.unlock();
        held->end();
    }).detach();
}

void ControllerLock::cancel() {
    if (held_) {
        held_->end();
    }
}

OUString ControllerLock::getImplementationName() {
    return OUString::createFromAscii(kImplementationName);
}

sal_Bool ControllerLock::supportsService(const OUString& name) {
    return cppu::supportsService(this, name);
}

Sequence<OUString> ControllerLock::getSupportedServiceNames() {
    const OUString name = OUString::createFromAscii(kControllerLockService);
    return Sequence<OUString>(&name, 1);
}

}  // namespace tintwick
