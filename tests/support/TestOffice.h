#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include "libreoffice/OfficeConnection.h"

namespace tintwick::test {

using css::uno::Reference;

// One LibreOffice for the whole test program: headless, in a profile of its
// own in a temporary folder, listening on a pipe of its own. The tests build
// their documents through it and read the results back through it, on a
// connection of their own, never through the bridge's objects.
class TestOffice {
  public:
    static TestOffice& instance();
    ~TestOffice();

    // Starts LibreOffice unless it runs; false when it does not answer. Its
    // profile has Tintwick's extension from the first start on, unless
    // withoutExtension() was called before.
    bool start();
    void withoutExtension() { extensionWanted_ = false; }
    // Shows LibreOffice's windows on the display, as users run it, when
    // called before start(); otherwise it runs headless.
    void showWindows() { windowsShown_ = true; }
    // Ends it at once, as a crash would, and waits for the pipe to close.
    void kill();
    bool running() const;
    // Closes the documents and the connection and ends LibreOffice.
    void stop();

    const std::string& pipeName() const { return pipe_; }
    OfficeConnection& connection() { return *connection_; }

    // A new document made current (the others are closed first): a drawing,
    // a presentation or a text document.
    enum class Kind { Drawing, Presentation, Text };
    Reference<css::frame::XModel> newDocument(Kind kind = Kind::Drawing);
    // A new document beside those open, made current.
    Reference<css::frame::XModel> anotherDocument(Kind kind = Kind::Drawing);
    // Opens a stored document, made current; `readOnly` as LibreOffice's
    // --view and a file the user may not write open it.
    Reference<css::frame::XModel> open(const std::string& url, bool readOnly);
    // Makes the document's window the active one, as a click into it does.
    void activate(const Reference<css::frame::XModel>& document);
    // Stops LibreOffice's process (SIGSTOP) and lets it go on (SIGCONT).
    void freeze();
    void thaw();

  private:
    TestOffice();
    void closeDocuments();

    QTemporaryDir folder_;
    std::string pipe_;
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<OfficeConnection> connection_;
    bool extensionWanted_ = true;
    bool windowsShown_ = false;
    bool extensionInstalled_ = false;
};

// A shape on the first page of `document`, as the tests describe it.
struct ShapeSpec {
    enum class Form { Rectangle, Ellipse, Text } form = Form::Rectangle;
    enum class Fill { None, Solid, Gradient, Hatch } fill = Fill::Solid;
    std::int32_t fillColor = 0x3366CC;
    enum class Line { None, Solid, Dash } line = Line::Solid;
    std::int32_t lineColor = 0x112233;
};

Reference<css::drawing::XShape> AddShape(const Reference<css::frame::XModel>& document,
                                         const ShapeSpec& spec);
// Groups the shapes on the document's first page into one group shape.
Reference<css::drawing::XShape> Group(const Reference<css::frame::XModel>& document,
                                      const std::vector<Reference<css::drawing::XShape>>& shapes);
// The shapes a group holds, as LibreOffice hands them out after grouping.
std::vector<Reference<css::drawing::XShape>> Members(const Reference<css::drawing::XShape>& group);
// Makes exactly these shapes the controller's selection (none: nothing selected).
void Select(const Reference<css::frame::XModel>& document,
            const std::vector<Reference<css::drawing::XShape>>& shapes);

// Selects every shape of the current page as Edit > Select All does: one
// call, where a selection of many shapes through the controller takes
// LibreOffice a long time.
void SelectAll(const Reference<css::frame::XModel>& document);

// What LibreOffice holds for a shape, read through its properties.
struct ShapeLook {
    std::int32_t fillStyle = -1;
    std::int32_t fillColor = -1;
    std::int32_t lineStyle = -1;
    std::int32_t lineColor = -1;
    friend bool operator==(const ShapeLook&, const ShapeLook&) = default;
};
ShapeLook LookOf(const Reference<css::drawing::XShape>& shape);
std::string Describe(const ShapeLook& look);

// The component boxes' texts that show 0xRRGGBB.
using Boxes = std::array<std::u16string, 3>;
Boxes BoxesOf(std::int32_t rgb);

Reference<css::document::XUndoManager> UndoOf(const Reference<css::frame::XModel>& document);

// The bridge program in its own process, on the test office's pipe.
class BridgeProcess {
  public:
    ~BridgeProcess() { stop(); }
    // Starts it and waits until it owns its bus names.
    bool start(const std::vector<std::string>& extra = {});
    void stop();
    // Ends it with SIGKILL, as a crash would.
    void kill();
    // Stops it (SIGSTOP) and lets it go on (SIGCONT).
    void freeze();
    void thaw();
    bool running() const;

  private:
    std::unique_ptr<QProcess> process_;
};

}  // namespace tintwick::test
