#include "libreoffice/OfficeDirectWrites.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>

#include "libreoffice/OfficeText.h"

namespace tintwick {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;

OfficeDirectWrites::OfficeDirectWrites(const Reference<css::task::XJob>& reader)
    : reader_(reader) {}

bool OfficeDirectWrites::open() {
    if (opened_) {
        return channel_ != nullptr;
    }
    opened_ = true;
    Sequence<Any> parts;
    try {
        reader_->execute(SequenceOf<css::beans::NamedValue>({{"OpenChannel", Any(true)}})) >>=
            parts;
    } catch (const css::lang::IllegalArgumentException&) {
        // An extension without the channel: every change goes over UNO.
        return false;
    } catch (const css::uno::RuntimeException&) {
        // It could make no socket; a LibreOffice that has gone shows at the
        // next call.
        return false;
    }
    OUString name;
    Sequence<sal_Int8> tokenBytes;
    writechannel::Token token{};
    if (parts.getLength() != 2 || !(parts[0] >>= name) || !(parts[1] >>= tokenBytes) ||
        std::size_t(tokenBytes.getLength()) != token.size()) {
        return false;
    }
    for (std::size_t i = 0; i < token.size(); ++i) {
        token[i] = std::uint8_t(tokenBytes[sal_Int32(i)]);
    }
    const std::u16string wide = Utf16(name);
    channel_ = OfficeWriteChannel::Connect(std::string(wide.begin(), wide.end()), token);
    return channel_ != nullptr;
}

bool OfficeDirectWrites::insert(const Reference<css::container::XIndexContainer>& step,
                                sal_Int32 position, writechannel::Change change) {
    if (!step.is() || !open()) {
        return false;
    }
    // The same reference the step keeps: comparing the objects behind two
    // references to LibreOffice's would be a call there.
    if (named_.get() != step.get()) {
        reader_->execute(SequenceOf<css::beans::NamedValue>({{"UndoStep", Any(step)}}));
        named_ = step;
    }
    change.position = position;
    const std::optional<writechannel::Answer> answer = channel_->send(change);
    if (!answer) {
        channel_.reset();
        // The channel ends with LibreOffice: a call over UNO tells whether
        // it has gone (and throws then), else the extension has stopped.
        step->getCount();
        throw css::uno::RuntimeException("Tintwick's extension stopped taking the changes");
    }
    switch (answer->outcome) {
        case writechannel::Outcome::Written:
            return true;
        case writechannel::Outcome::Undone:
            throw css::lang::IllegalArgumentException("the step has been undone", {}, 1);
        case writechannel::Outcome::Disposed:
            throw css::lang::DisposedException();
        case writechannel::Outcome::Refused:
            throw css::uno::RuntimeException(rtl::OStringToOUString(
                rtl::OString(answer->reason.data(), sal_Int32(answer->reason.size())),
                RTL_TEXTENCODING_UTF8));
        case writechannel::Outcome::Unknown:
            break;
    }
    return false;
}

}  // namespace tintwick
