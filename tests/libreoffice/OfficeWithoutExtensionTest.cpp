// A LibreOffice without Tintwick's extension: Get works, and a Set is
// refused before it writes anything, with a message that names the missing
// extension, instead of leaving an undo step that dies with the bridge.
#include <gtest/gtest.h>

#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "TestOffice.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeFailureMessage.h"

namespace tintwick::test {
namespace {

using css::uno::UNO_QUERY_THROW;
using Shape = Reference<css::drawing::XShape>;

// The two refused Sets and the Get share one exchange object, so the last part also shows that a
// refusal leaves it fit for use.
TEST(OfficeWithoutExtension, SetIsRefusedWithTheExtensionNamedAndNothingWritten) {
    TestOffice::instance().withoutExtension();
    ASSERT_TRUE(TestOffice::instance().start());
    BridgeProcess bridge;
    ASSERT_TRUE(bridge.start());
    const Reference<css::frame::XModel> document = TestOffice::instance().newDocument();
    const std::vector<Shape> shapes = {
        AddShape(document, {}),
        AddShape(document, {ShapeSpec::Form::Ellipse, ShapeSpec::Fill::None, 0x445566,
                            ShapeSpec::Line::None, 0x778899}),
    };
    Select(document, shapes);
    // The looks are taken before the first Set and compared after both, so a write made ahead of a
    // refusal would show in either shape.
    const ShapeLook first = LookOf(shapes[0]);
    const ShapeLook second = LookOf(shapes[1]);

    BusClassFactory factory;
    FakeExchangeEditor editor;
    ColorExchange exchange{factory, editor};
    for (bool isFill : {true, false}) {
        SCOPED_TRACE(isFill ? "fill" : "outline");
        editor.show(10, 20, 30);
        const ExchangeStatus status = exchange.ExchangeColor(isFill, true);
        ASSERT_FALSE(status.ok());
        // The refusal must not pass for a LibreOffice that has gone away, which hostGone would
        // report.
        EXPECT_FALSE(status.failure().hostGone);
        const std::string message = Narrow(ExchangeFailureMessage(isFill, true, status.failure()));
        EXPECT_NE(message.find("(tintwick.oxt) is not installed"), std::string::npos) << message;
    }
    EXPECT_EQ(LookOf(shapes[0]), first);
    EXPECT_EQ(LookOf(shapes[1]), second);
    // Nothing clears the undo list in this test, so adding and selecting the shapes must not have
    // left a step there either.
    EXPECT_FALSE(Reference<css::document::XUndoManagerSupplier>(document, UNO_QUERY_THROW)
                     ->getUndoManager()
                     ->isUndoPossible());

    // The boxes start from other numbers than the ones expected, so the result can only come from
    // the document: 51, 102, 204 is 0x3366CC, while the second shape's 0x445566 would read 68, 85,
    // 102.
    editor.show(10, 20, 30);
    const HostStatus get = exchange.ExchangeColor(true, false);
    ASSERT_TRUE(get.ok()) << Narrow(get.failure().reason);
    EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"51", u"102", u"204"}));
}

}  // namespace
}  // namespace tintwick::test
