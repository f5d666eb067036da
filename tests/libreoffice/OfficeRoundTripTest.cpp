// How often the bridge's objects wait for LibreOffice in a Set: every answer
// that arrives on the pipe or on the write channel is one round trip. The bridge's objects run
// here, in the test's own process, over the test's connection (two bridges to one office in one
// process would share its objects' proxies), which the test leaves alone while they work.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeExchangeEditor.h"
#include "TestOffice.h"
#include "exchange/ColorExchange.h"
#include "libreoffice/OfficeClassFactory.h"
#include "libreoffice/OfficeConnection.h"
#include "libreoffice/OfficePipe.h"
#include "libreoffice/OfficeText.h"
#include "libreoffice/OfficeWriteChannel.h"

namespace tintwick::test {
namespace {

using Shape = Reference<css::drawing::XShape>;
using Fill = ShapeSpec::Fill;
using Line = ShapeSpec::Line;
using Form = ShapeSpec::Form;

// A drawing of `count` selected shapes, their fills and lines of every kind.
std::vector<Shape> SelectedShapes(int count) {
    const Reference<css::frame::XModel> document = TestOffice::instance().newDocument();
    const ShapeSpec kinds[] = {
        {Form::Rectangle, Fill::Solid, 0x3366CC, Line::Solid, 0x112233},
        {Form::Ellipse, Fill::Gradient, 0x445566, Line::None, 0x778899},
        {Form::Rectangle, Fill::None, 0xABCDEF, Line::Dash, 0x010203},
        {Form::Text, Fill::Hatch, 0xC0FFEE, Line::Solid, 0x123456},
    };
    std::vector<Shape> shapes;
    for (int i = 0; i < count; ++i) {
        shapes.push_back(AddShape(document, kinds[i % 4]));
    }
    SelectAll(document);
    return shapes;
}

TEST(OfficeRoundTrips, ASetWaitsAtMostTwiceForEachShape) {
    ASSERT_TRUE(TestOffice::instance().start());
    const std::shared_ptr<OfficeConnection> office(&TestOffice::instance().connection(),
                                                   [](OfficeConnection*) {});
    OfficeClassFactory factory(office);
    FakeExchangeEditor editor;
    ColorExchange exchange(factory, editor);
    editor.show(250, 128, 7);
    for (const bool isFill : {true, false}) {
        SCOPED_TRACE(isFill ? "Set Fill" : "Set Outline");
        // The trips of one Set over n shapes, after a Get that connected.
        // Each shape's change goes over the write channel.
        const auto tripsOfSet = [&](int n) {
            const std::vector<Shape> shapes = SelectedShapes(n);
            // The first exchange connects.
            const HostStatus get = exchange.ExchangeColor(isFill, false);
            EXPECT_TRUE(get.ok()) << (get.ok() ? "" : Narrow(get.failure().reason));
            editor.show(250, 128, 7);
            const std::uint64_t before = OfficePipe::RoundTrips();
            const std::uint64_t changesBefore = OfficeWriteChannel::RoundTrips();
            const HostStatus set = exchange.ExchangeColor(isFill, true);
            EXPECT_TRUE(set.ok()) << (set.ok() ? "" : Narrow(set.failure().reason));
            const std::uint64_t changes = OfficeWriteChannel::RoundTrips() - changesBefore;
            EXPECT_EQ(changes, std::uint64_t(n));
            const std::uint64_t trips = OfficePipe::RoundTrips() - before + changes;
            for (const Shape& shape : shapes) {
                const ShapeLook look = LookOf(shape);
                EXPECT_EQ(isFill ? look.fillColor : look.lineColor, 0xFA8007) << Describe(look);
            }
            return double(trips);
        };
        const double few = tripsOfSet(8);
        const double many = tripsOfSet(40);
        std::printf("%s: %.0f round trips over 8 shapes, %.0f over 40\n",
                    isFill ? "Set Fill" : "Set Outline", few, many);
        EXPECT_LE((many - few) / 32, 2.0);
        EXPECT_LE(many, 2 * 40);
    }
}

}  // namespace
}  // namespace tintwick::test
