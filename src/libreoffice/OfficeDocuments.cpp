#include "libreoffice/OfficeDocuments.h"

#include <algorithm>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>

namespace tintwick {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;

// Enough for any number of windows a user switches between.
constexpr std::size_t kRemembered = 64;

}  // namespace

bool IsOpenDrawing(const Reference<css::frame::XModel>& model) {
    const Reference<css::lang::XServiceInfo> info(model, UNO_QUERY);
    if (!info.is()) {
        return false;
    }
    try {
        return info->supportsService("com.sun.star.drawing.GenericDrawingDocument") &&
               model->getCurrentController().is();
    } catch (const css::lang::DisposedException&) {
        return false;
    }
}

void OfficeDocuments::activated(const Reference<css::frame::XModel>& model) {
    if (!model.is()) {
        return;
    }
    const std::lock_guard lock(mutex_);
    std::erase(order_, model);
    if (order_.size() >= kRemembered) {
        order_.erase(order_.begin());
    }
    order_.push_back(model);
}

void OfficeDocuments::forget(const Reference<css::uno::XInterface>& document) {
    const std::lock_guard lock(mutex_);
    std::erase_if(order_, [&document](const Reference<css::frame::XModel>& model) {
        return Reference<css::uno::XInterface>(model, UNO_QUERY) == document;
    });
}

void SAL_CALL OfficeDocuments::documentEventOccured(const css::document::DocumentEvent& event) {
    if (event.EventName == "OnFocus") {
        activated(Reference<css::frame::XModel>(event.Source, UNO_QUERY));
    } else if (event.EventName == "OnUnload") {
        forget(event.Source);
    }
}

Reference<css::frame::XModel> OfficeDocuments::lastDrawing(
    const Reference<css::frame::XDesktop2>& desktop) {
    std::vector<Reference<css::frame::XModel>> order;
    {
        const std::lock_guard lock(mutex_);
        order = order_;
    }
    for (auto model = order.rbegin(); model != order.rend(); ++model) {
        if (IsOpenDrawing(*model)) {
            return *model;
        }
    }
    // None was seen active since the bridge connected.
    Reference<css::frame::XModel> last;
    const Reference<css::container::XEnumeration> open =
        desktop->getComponents()->createEnumeration();
    while (open->hasMoreElements()) {
        const Reference<css::frame::XModel> model(open->nextElement(), UNO_QUERY);
        if (IsOpenDrawing(model)) {
            last = model;
        }
    }
    return last;
}

}  // namespace tintwick
