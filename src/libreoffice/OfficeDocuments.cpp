#include "libreoffice/OfficeDocuments.h"

#include <algorithm>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>

namespace tintwick {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

// Enough for any number of windows a user switches between.
constexpr std::size_t kRemembered = 64;

}  // namespace

Reference<css::frame::XModel> OpenDrawing(const Reference<css::uno::XInterface>& document) {
    try {
        const Reference<css::lang::XServiceInfo> info(document, UNO_QUERY);
        const Reference<css::frame::XModel> model(document, UNO_QUERY);
        if (info.is() && model.is() &&
            info->supportsService("com.sun.star.drawing.GenericDrawingDocument") &&
            model->getCurrentController().is()) {
            return model;
        }
    } catch (const css::uno::RuntimeException&) {
        // Closed since (DisposedException), or gone with the connection.
    }
    return {};
}

// Each document is kept by its XInterface, the one pointer that stands for
// the object, so that the list is compared without calls into LibreOffice
// while it is locked.
void OfficeDocuments::activated(const Reference<css::frame::XModel>& model) {
    moveToFront(Reference<css::uno::XInterface>(model, UNO_QUERY));
}

void OfficeDocuments::moveToFront(const Reference<css::uno::XInterface>& document) {
    if (!document.is()) {
        return;
    }
    const std::lock_guard lock(mutex_);
    std::erase_if(order_, [&document](const auto& known) { return known.get() == document.get(); });
    if (order_.size() >= kRemembered) {
        order_.erase(order_.begin());
    }
    order_.push_back(document);
}

void OfficeDocuments::forget(const Reference<css::uno::XInterface>& document) {
    const std::lock_guard lock(mutex_);
    std::erase_if(order_, [&document](const auto& known) { return known.get() == document.get(); });
}

void SAL_CALL OfficeDocuments::documentEventOccured(const css::document::DocumentEvent& event) {
    if (event.EventName == "OnFocus") {
        moveToFront(Reference<css::uno::XInterface>(event.Source, UNO_QUERY));
    } else if (event.EventName == "OnUnload") {
        forget(Reference<css::uno::XInterface>(event.Source, UNO_QUERY));
    }
}

Reference<css::frame::XModel> OfficeDocuments::lastDrawing(
    const Reference<css::frame::XDesktop2>& desktop) {
    std::vector<Reference<css::uno::XInterface>> order;
    {
        const std::lock_guard lock(mutex_);
        order = order_;
    }
    for (auto document = order.rbegin(); document != order.rend(); ++document) {
        if (Reference<css::frame::XModel> model = OpenDrawing(*document); model.is()) {
            return model;
        }
    }
    // None was seen active since the bridge connected.
    Reference<css::frame::XModel> last;
    const Reference<css::container::XEnumeration> open =
        desktop->getComponents()->createEnumeration();
    while (open->hasMoreElements()) {
        if (Reference<css::frame::XModel> model =
                OpenDrawing(Reference<css::uno::XInterface>(open->nextElement(), UNO_QUERY));
            model.is()) {
            last = model;
        }
    }
    return last;
}

}  // namespace tintwick
