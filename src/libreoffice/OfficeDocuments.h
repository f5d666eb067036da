#pragma once

#include <mutex>
#include <vector>

#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <cppuhelper/implbase1.hxx>

namespace css = ::com::sun::star;

namespace tintwick {

// The documents of one LibreOffice in the order their windows were last
// active, as LibreOffice announces it. When the window of the active
// document closes and the focus leaves LibreOffice, LibreOffice has no
// current document any more, while the user still sees the one that was
// active before.
class OfficeDocuments : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
  public:
    // The document itself counts as the most recently active one.
    void activated(const css::uno::Reference<css::frame::XModel>& model);

    // The drawing document whose window was active last among those still
    // open; else the last drawing document the desktop lists; else none.
    css::uno::Reference<css::frame::XModel> lastDrawing(
        const css::uno::Reference<css::frame::XDesktop2>& desktop);

    void SAL_CALL documentEventOccured(const css::document::DocumentEvent& event) override;
    void SAL_CALL disposing(const css::lang::EventObject&) override {}

  private:
    // `document` as its XInterface, which is one pointer per object.
    void moveToFront(const css::uno::Reference<css::uno::XInterface>& document);
    void forget(const css::uno::Reference<css::uno::XInterface>& document);

    std::mutex mutex_;
    // The most recent last.
    std::vector<css::uno::Reference<css::uno::XInterface>> order_;
};

// The document as a model when it is open, with a drawing and a window;
// else none (a closed one is no drawing of anybody's).
css::uno::Reference<css::frame::XModel> OpenDrawing(
    const css::uno::Reference<css::uno::XInterface>& document);

}  // namespace tintwick
