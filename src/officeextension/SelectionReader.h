#pragma once

#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/implbase2.hxx>
#include <memory>
#include <mutex>

#include "officeextension/WriteChannel.h"

#include "officeextension/ExtensionNames.h"
#include "officeextension/NamedComponent.h"

namespace css = ::com::sun::star;

namespace tintwick {

using ::rtl::OUString;

inline constexpr char kSelectionReaderImplementation[] = "org.tintwick.comp.SelectionReader";

// Reads the colours of many selected shapes in one call, inside LibreOffice,
// so that the bridge does not wait for an answer per shape and property.
//
// execute takes "Shapes" (the selection: a collection of shapes, or one
// shape), "From" and "Count" (a range of its indices). It answers one element
// per index of the range that the selection has: void where the selected
// object is no shape, else the shape's members (a group's shapes in depth,
// groups left out; a shape is its own one member), each as {its properties
// (XMultiPropertySet), the values of FillColor, FillStyle, LineColor and
// LineStyle (void where the shape has no such property), whether it is a
// table}.
//
// It also takes the changes of a Set into the shapes it has read, over a
// write channel of its own (see WriteChannelMessages.h): execute with
// "OpenChannel" answers {the channel's name, its token}, and with "UndoStep"
// names the Set's undo step that the changes go into. A change names its
// shape by its index in the selection last read and its place among that
// shape's members, so that it reaches exactly the object that was read; a
// read of another selection forgets the earlier one's shapes.
class SelectionReader
    : public NamedComponent<cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo>,
                            kSelectionReaderImplementation, kSelectionReaderService> {
  public:
    SelectionReader();
    ~SelectionReader() override;
    SelectionReader(const SelectionReader&) = delete;
    SelectionReader& operator=(const SelectionReader&) = delete;

    // XJob
    css::uno::Any SAL_CALL
    execute(const css::uno::Sequence<css::beans::NamedValue>& arguments) override;

  private:
    struct ReadShapes;
    css::uno::Any read(const css::uno::Reference<css::uno::XInterface>& shapes, sal_Int32 from,
                       sal_Int32 count);
    css::uno::Any openChannel();

    std::shared_ptr<ReadShapes> read_;
    std::mutex channelMutex_;
    std::unique_ptr<WriteChannel> channel_;
};

}  // namespace tintwick
