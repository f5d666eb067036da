#pragma once

#include <memory>

#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/task/XJob.hpp>

#include "libreoffice/OfficeWriteChannel.h"
#include "officeextension/WriteChannelMessages.h"

namespace css = ::com::sun::star;

namespace tintwick {

// The changes of one exchange's Set handed straight to the extension's
// reader inside LibreOffice, which read the shapes: over its write channel,
// opened at the first change, instead of a call over UNO each.
class OfficeDirectWrites {
  public:
    explicit OfficeDirectWrites(const css::uno::Reference<css::task::XJob>& reader);

    // Puts the change into `step` at `position`; the step writes it into the
    // shape. False, with nothing written, where the change is to go over
    // UNO instead: the channel could not be opened (an extension without
    // one), or the reader no longer has that shape. Throws what the step's
    // own call over UNO would: an IllegalArgumentException when the step was
    // undone meanwhile, a DisposedException when the shape or LibreOffice
    // has gone, else a RuntimeException with LibreOffice's reason.
    bool insert(const css::uno::Reference<css::container::XIndexContainer>& step,
                sal_Int32 position, writechannel::Change change);

  private:
    bool open();

    css::uno::Reference<css::task::XJob> reader_;
    std::unique_ptr<OfficeWriteChannel> channel_;
    bool opened_ = false;
    // The step the reader puts changes into.
    css::uno::Reference<css::container::XIndexContainer> named_;
};

}  // namespace tintwick
