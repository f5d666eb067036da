// The stand-in drawing host as a client and as a program that shows it see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ExchangeRig.h"
#include "automation/HostInterfaces.h"
#include "standin/StandInClassFactory.h"

namespace tintwick::test {
namespace {

// A failed result is recorded with the host's reason, but the test runs on and the caller gets a
// default T: null for a shared_ptr, 0 for a number. Cases that expect a failure read the result
// directly instead.
template <class T>
T Take(HostResult<T> result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : Narrow(result.failure().reason));
    return result.ok() ? std::move(result).value() : T{};
}

// One object of each kind, reached as a client would.
struct Reached {
    std::shared_ptr<ApplicationInterface> application;
    std::shared_ptr<DocumentInterface> document;
    std::shared_ptr<ShapeCollectionInterface> selection;
    std::shared_ptr<ShapeInterface> shape;
    std::shared_ptr<FillInterface> fill;
    std::shared_ptr<OutlineInterface> outline;
    std::shared_ptr<ColorInterface> colour;  // the fill's colour
    std::shared_ptr<ColorInterface> free;    // a new colour of the colour class
};

// Walks down from the application to the selected shape's parts, each object reached through one
// already held. The host needs an open document with a selected shape at this point, because
// SelectionShape fails on an empty selection.
Reached Reach(ClassFactory& factory) {
    Reached r;
    r.application = std::dynamic_pointer_cast<ApplicationInterface>(
        Take(factory.createInstance(kApplicationClass, kApplicationInterface)));
    r.document = Take(QueryAs<DocumentInterface>(*Take(r.application->CurrentDocument())));
    r.selection = Take(r.document->SelectedShapes());
    r.shape = Take(r.document->SelectionShape());
    r.fill = Take(r.shape->ShapeFill());
    r.outline = Take(r.shape->ShapeOutline());
    r.colour = Take(r.fill->FillColor());
    // Comes straight from the class factory, so it belongs to no shape and still works after one
    // is removed. CopyAssign takes it as its source.
    r.free = std::dynamic_pointer_cast<ColorInterface>(
        Take(factory.createInstance(kColorClass, kColorInterface)));
    return r;
}

// Members are initialised in the order written: the document and the factory both need the host,
// so host stays first. Resetting host takes it away from the factory and from objects already
// handed out, since neither keeps it alive.
struct Host {
    std::shared_ptr<DrawingHost> host = std::make_shared<DrawingHost>();
    DrawingDocument& document = host->newDocument(u"Drawing 1");
    StandInClassFactory factory{host};
    ShapeId add(const Shape& shape, bool selected = true) {
        const ShapeId id = document.addShape(shape);
        if (selected) {
            document.addToSelection(id);
        }
        return id;
    }
};

TEST(StandInHost, ByNameDispatchResolvesOnlyItsSixNames) {
    Host h;
    h.add(UniformShape(RgbColor(1, 2, 3)));
    Reached r = Reach(h.factory);
    // Seven rows resolve, but Type counts for both fill and outline, which leaves six names. A
    // name must match exactly, including its case, and each object knows just its own: the fill
    // refuses Fill. CopyFrom is a method of the typed colour interface and still is not answered
    // by name.
    const struct {
        HostObject* object;
        const char16_t* member;
        bool resolved;
    } cases[] = {
        {r.shape.get(), u"Fill", true},
        {r.shape.get(), u"Outline", true},
        {r.shape.get(), u"fill", false},
        {r.shape.get(), u"FILL", false},
        {r.shape.get(), u"Fill ", false},
        {r.shape.get(), u"", false},
        {r.shape.get(), u"Name", false},
        {r.shape.get(), u"UniformColor", false},
        {r.fill.get(), u"Type", true},
        {r.fill.get(), u"UniformColor", true},
        {r.fill.get(), u"Color", false},
        {r.fill.get(), u"Fill", false},
        {r.outline.get(), u"Color", true},
        {r.outline.get(), u"Type", true},
        {r.outline.get(), u"Colour", false},
        {r.outline.get(), u"Width", false},
        {r.colour.get(), u"CopyAssign", true},
        {r.colour.get(), u"CopyFrom", false},
        {r.colour.get(), u"RGBAssign", false},
        {r.document.get(), u"Fill", false},
        {r.application.get(), u"ActiveDocument", false},
        {r.selection.get(), u"Count", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.member));
        std::vector<Argument> arguments;
        // CopyAssign refuses an empty argument list, so without a colour its row would fail for
        // its arguments and say nothing about the name.
        if (std::u16string_view(c.member) == u"CopyAssign") {
            arguments.push_back({Variant(ObjectRef(r.free)), true});
        }
        const HostResult<Variant> result = c.object->invoke(c.member, arguments);
        EXPECT_EQ(result.ok(), c.resolved);
        if (!result.ok()) {
            EXPECT_NE(result.failure().reason.find(u"does not know the member \"" +
                                                   std::u16string(c.member) + u"\""),
                      std::u16string::npos);
        }
    }
}

// A by-name call the stand-in refuses ends the exchange as that member's
// step: the shape is removed just before the exchange takes it.
TEST(StandInHost, ARefusedByNameCallIsTheExchangesFailedStep) {
    const struct {
        Button button;
        const char* member;
        const char16_t* object;
    } cases[] = {
        {kSetFill, "Fill", u"shape"},
        {kSetOutline, "Outline", u"shape"},
        {kSetFill, "Type", u"fill"},
        {kSetFill, "UniformColor", u"fill"},
        {kSetOutline, "Color", u"outline"},
        {kSetFill, "CopyAssign", u"fill color"},
        {kSetOutline, "CopyAssign", u"outline color"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button.name) + " " + c.member);
        // A first run with nothing removed shows where the member's step stands in the log. The
        // second run starts from the same shape and takes the same path up to that entry, so the
        // position holds there too.
        ExchangeRig clean;
        clean.add(UniformShape(RgbColor(1, 2, 3)));
        ASSERT_TRUE(clean.exchange.ExchangeColor(c.button.isFill, c.button.isSet).ok());
        // The log's size stands for "not found"; the assertion after the loop catches it.
        std::size_t at = clean.recorder.log().size();
        for (const RecordedStep& step : clean.recorder.steps()) {
            if (step.route == Route::ByName && step.operation == c.member) {
                const std::vector<std::string>& log = clean.recorder.log();
                // Steps and log entries are separate lists, so the step's text is looked up in the
                // log to get an index that onEntry can be compared with.
                at = std::size_t(std::find(log.begin(), log.end(), step.text()) - log.begin());
                break;
            }
        }
        ASSERT_LT(at, clean.recorder.log().size());

        ExchangeRig rig;
        const ShapeId shape = rig.add(UniformShape(RgbColor(1, 2, 3)));
        // The removal waits for this one entry, so the earlier steps still find the shape and the
        // failure falls on the member under test.
        rig.recorder.onEntry([&](std::size_t entry) {
            if (entry == at) {
                rig.document->removeShape(shape);
            }
        });
        const ExchangeStatus status = rig.exchange.ExchangeColor(c.button.isFill, c.button.isSet);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().step.route, Route::ByName);
        EXPECT_EQ(status.failure().step.operation, Widen(c.member));
        EXPECT_EQ(status.failure().step.object, c.object);
        EXPECT_EQ(status.failure().reason, u"the shape no longer exists.");
    }
}

TEST(StandInHost, ByNameReadsGiveTheShapesData) {
    Host h;
    // The fill is a fountain and the Lab colour belongs to the outline, so reading that model back
    // shows that the outline's colour was reached.
    h.add(FountainShape(Color(kModelLab, 500, 10, -10), kOutlineSolid));
    Reached r = Reach(h.factory);
    const ObjectRef fill = ObjectIn(Take(r.shape->invoke(u"Fill", {})));
    EXPECT_EQ(Take(fill->invoke(u"Type", {})), Variant(kFillFountain));
    const ObjectRef outline = ObjectIn(Take(r.shape->invoke(u"Outline", {})));
    EXPECT_EQ(Take(outline->invoke(u"Type", {})), Variant(kOutlineSolid));
    const ObjectRef colour = ObjectIn(Take(outline->invoke(u"Color", {})));
    auto typed = Take(QueryAs<ColorInterface>(*colour));
    EXPECT_EQ(Take(typed->ModelCode()), kModelLab);
    // The uniform colour a fountain fill keeps.
    const ObjectRef uniform = ObjectIn(Take(fill->invoke(u"UniformColor", {})));
    EXPECT_EQ(Take(Take(QueryAs<ColorInterface>(*uniform))->RedValue()), 1);
}

TEST(StandInHost, BadArgumentsAreRefused) {
    Host h;
    h.add(UniformShape(RgbColor(1, 2, 3)));
    Reached r = Reach(h.factory);
    // Wrong for both members: Fill takes no argument at all, and CopyAssign needs a colour object,
    // not a number.
    Argument one{Variant(std::int32_t{1}), false};
    EXPECT_FALSE(r.shape->invoke(u"Fill", std::span<Argument>(&one, 1)).ok());
    EXPECT_FALSE(r.colour->invoke(u"CopyAssign", {}).ok());
    EXPECT_FALSE(r.colour->invoke(u"CopyAssign", std::span<Argument>(&one, 1)).ok());
    Argument notColour{Variant(ObjectRef(r.fill)), true};

    const HostResult<Variant> refused =
        r.colour->invoke(u"CopyAssign", std::span<Argument>(&notColour, 1));
    EXPECT_EQ(refused.failure().reason, u"the color does not belong to this drawing application.");

    // One value just above the range and one just below it, in different components.
    for (auto [red, green, blue] : {std::array{256, 0, 0}, std::array{0, -1, 0}}) {
        const HostStatus s = r.free->SetRGB(red, green, blue);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.failure().reason, u"a color component lies outside 0 to 255.");
    }
}

TEST(StandInHost, EachObjectAnswersItsOwnInterfaceOnly) {
    Host h;
    h.add(UniformShape(RgbColor(1, 2, 3)));
    Reached r = Reach(h.factory);
    // Both lists name the kinds in the same order, so an object may answer just where the two
    // indexes are equal: 7 of the 49 pairs. A new kind has to go into both lists at the same
    // place, and the loop bounds have to follow.
    const Guid interfaces[] = {kApplicationInterface, kDocumentInterface, kShapeCollectionInterface,
                               kShapeInterface,       kFillInterface,     kOutlineInterface,
                               kColorInterface};
    HostObject* objects[] = {r.application.get(), r.document.get(), r.selection.get(),
                             r.shape.get(),       r.fill.get(),     r.outline.get(),
                             r.colour.get()};
    for (int o = 0; o < 7; ++o) {
        for (int i = 0; i < 7; ++i) {
            const HostResult<ObjectRef> answer = objects[o]->queryInterface(interfaces[i]);
            EXPECT_EQ(answer.ok(), o == i) << o << " asked for " << Narrow(GuidText(interfaces[i]));
        }
    }
    // The class factory gives only its two classes, each with its own interface.
    EXPECT_FALSE(h.factory.createInstance(kColorClass, kApplicationInterface).ok());
    // An interface's id is passed as the class: a well-formed id that names no class, which the
    // reason gives back as text.
    const HostResult<ObjectRef> unknown = h.factory.createInstance(kFillInterface, kFillInterface);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.failure().reason,
              u"the drawing application has no class {398C002B-8583-4382-B9A1-4BDF347594AC}.");
}

TEST(StandInHost, SelectionIsEnumeratedInDocumentOrderAndItsShapeIsTheFirst) {
    Host h;
    std::vector<ShapeId> ids;
    for (int i = 0; i < 5; ++i) {
        // The red component is the shape's index, so a colour read back tells which shape it came
        // from.
        ids.push_back(h.add(UniformShape(RgbColor(i, 0, 0)), false));
    }
    // Selected out of order; the enumeration follows the document.
    h.document.addToSelection(ids[3]);
    h.document.addToSelection(ids[1]);
    h.document.addToSelection(ids[4]);
    Reached r = Reach(h.factory);
    EXPECT_EQ(Take(r.selection->ShapeCount()), 3);
    // Shape 3 was selected first, but shape 1 comes earlier in the document, so SelectionShape
    // gives red 1.
    EXPECT_EQ(Take(Take(r.fill->FillColor())->RedValue()), 1) << "SelectionShape";

    std::shared_ptr<Enumerator> e = Take(r.selection->newEnum());
    std::vector<std::int32_t> reds;
    // The end is an empty optional inside a successful result. A failed call would end the loop
    // too, because Take then returns an empty optional, but the failure would be recorded.
    while (std::optional<Variant> item = Take(e->Next())) {
        auto shape = Take(QueryAs<ShapeInterface>(*ObjectIn(*item)));
        reds.push_back(Take(Take(Take(shape->ShapeFill())->FillColor())->RedValue()));
    }
    EXPECT_EQ(reds, (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_FALSE(Take(e->Next()).has_value()) << "stays at the end";

    h.document.clearSelection();
    // An empty selection is still a collection, with a count of 0, while asking for its shape is
    // an error.
    EXPECT_EQ(Take(Take(r.document->SelectedShapes())->ShapeCount()), 0);
    const HostResult<std::shared_ptr<ShapeInterface>> none = r.document->SelectionShape();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().reason, u"nothing is selected in the document.");
}

TEST(StandInHost, CopyAssignMakesTheShapeShowTheColour) {
    Host h;
    const ShapeId fountain = h.add(FountainShape(RgbColor(0, 0, 0), kOutlineNone));
    std::vector<HostChange> changes;
    // Added after the shape, so the shape's own addition and selection are not counted.
    h.host->addListener([&](const HostChange& c) { changes.push_back(c); });
    Reached r = Reach(h.factory);
    ASSERT_TRUE(r.free->SetRGB(10, 20, 30).ok());
    ASSERT_TRUE(r.free->ToCMY().ok());

    // Both targets are fetched before the first assignment, while the fill is still a fountain and
    // the outline is absent. The assignments must therefore reach the shape's own data and switch
    // its kinds.
    for (const ObjectRef& target :
         {ObjectIn(Take(ObjectIn(Take(r.shape->invoke(u"Fill", {})))->invoke(u"UniformColor", {}))),
          ObjectIn(Take(ObjectIn(Take(r.shape->invoke(u"Outline", {})))->invoke(u"Color", {})))}) {
        // Passed by reference, which would let the callee replace it; it must come back holding
        // the same colour object.
        Argument reference{Variant(ObjectRef(r.free)), true};
        ASSERT_TRUE(target->invoke(u"CopyAssign", std::span<Argument>(&reference, 1)).ok());
        EXPECT_EQ(ObjectIn(reference.value), ObjectRef(r.free)) << "the reference keeps the color";
    }
    const Shape& s = *h.document.shape(fountain);
    EXPECT_EQ(s.fill.kind, kFillUniform);
    // The colour keeps the CMY model of its source: 255 - 10 = 245, 255 - 20 = 235, 255 - 30 =
    // 225.
    EXPECT_EQ(s.fill.color, (HostColor{kModelCmy, {245, 235, 225}}));
    EXPECT_EQ(s.outline.kind, kOutlineSolid);
    EXPECT_EQ(s.outline.color, s.fill.color);
    // One report for each assignment: a change of kind and colour together counts once, and
    // changing the free colour reports nothing.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].kind, HostChange::Kind::ShapeChanged);
    EXPECT_EQ(changes[0].shape, fountain);
}

TEST(StandInHost, TheFreshColourAndTheStartSwitchAreTheHosts) {
    Host h;
    h.add(UniformShape(RgbColor(1, 2, 3)));
    // Has to come before Reach, which creates the free colour.
    h.host->setFreshColor(HostColor{kModelSpot, {2}});
    Reached r = Reach(h.factory);
    EXPECT_EQ(Take(r.free->ModelCode()), kModelSpot);
    EXPECT_EQ(Take(r.free->GreenValue()), 166);

    EXPECT_FALSE(h.host->visible());
    ASSERT_TRUE(r.application->StartSwitch(true).ok());
    EXPECT_TRUE(h.host->visible());
    ASSERT_TRUE(r.application->StartSwitch(false).ok());
    EXPECT_FALSE(h.host->visible());
}

TEST(StandInHost, ObjectsFailInPlainWordsWhenTheirDataIsGone) {
    Host h;
    const ShapeId id = h.add(UniformShape(RgbColor(1, 2, 3)));
    Reached r = Reach(h.factory);
    // One for each field of Reached; references used on the way have been released or are the same
    // objects.
    EXPECT_EQ(h.host->liveObjectCount(), 8);

    // The client still holds its objects after this. They stay callable and report the loss as a
    // failure.
    h.document.removeShape(id);
    EXPECT_EQ(r.fill->FillKind().failure().reason, u"the shape no longer exists.");
    EXPECT_EQ(r.colour->CopyFrom(*r.free).failure().reason, u"the shape no longer exists.");
    EXPECT_TRUE(r.free->ToRGB().ok()) << "a free color belongs to no shape";

    // The id is read before the close, and h.document is not touched after it.
    h.host->closeDocument(h.document.id());
    EXPECT_EQ(r.document->SelectedShapes().failure().reason, u"the document has been closed.");
    const HostResult<ObjectRef> none = r.application->CurrentDocument();
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().reason, u"the drawing application has no open document.");
    // hostGone tells a missing document, which leaves the host usable, from a host that is gone.
    EXPECT_FALSE(none.failure().hostGone);

    h.host.reset();
    // The shape and the document went earlier, yet the lost host is the reason given, so it takes
    // precedence. The list holds copies of the failures, which outlive the temporary results they
    // are read from.
    for (const HostFailure& f :
         {r.application->StartSwitch(true).failure(), r.shape->ShapeFill().failure(),
          r.free->ModelCode().failure(), r.outline->invoke(u"Color", {}).failure(),
          r.colour->queryInterface(kColorInterface).failure()}) {
        EXPECT_EQ(f.reason, u"the drawing application has gone away.");
        EXPECT_TRUE(f.hostGone);
    }
    const HostResult<ObjectRef> unreachable =
        h.factory.createInstance(kApplicationClass, kApplicationInterface);
    ASSERT_FALSE(unreachable.ok());
    EXPECT_EQ(unreachable.failure().reason, u"the drawing application could not be reached.");
}

TEST(StandInHost, DocumentsReportTheirChanges) {
    DrawingHost host;
    std::vector<HostChange::Kind> kinds;
    const int token = host.addListener([&](const HostChange& c) { kinds.push_back(c.kind); });
    DrawingDocument& first = host.newDocument(u"One");
    const ShapeId a = first.addShape(UniformShape(RgbColor(1, 1, 1)));
    const ShapeId b = first.addShape(UniformShape(RgbColor(2, 2, 2)));
    EXPECT_NE(a, b);
    // Given out of order and with an id that belongs to no shape: the selection comes out in
    // document order without 999, and the call makes one report.
    first.setSelection(std::vector<ShapeId>{b, a, 999});
    EXPECT_EQ(first.selection(), (std::vector<ShapeId>{a, b}));
    first.setFill(a, first.shape(a)->fill);  // no change: no report
    // b is selected, so its removal reports twice: the shape going, then the selection changing.
    first.removeShape(b);
    EXPECT_EQ(first.selection(), (std::vector<ShapeId>{a}));
    DrawingDocument& second = host.newDocument(u"Two");
    EXPECT_EQ(host.currentDocument(), &second);
    host.closeDocument(second.id());
    EXPECT_EQ(host.currentDocument(), &first);
    // The selection still holds a, so clearing it would be reported if the listener were still
    // attached.
    host.removeListener(token);
    first.clearSelection();

    using K = HostChange::Kind;
    EXPECT_EQ(kinds,
              (std::vector<K>{K::DocumentOpened, K::CurrentDocumentChanged, K::ShapeAdded,
                              K::ShapeAdded, K::SelectionChanged, K::ShapeRemoved,
                              K::SelectionChanged, K::DocumentOpened, K::CurrentDocumentChanged,
                              K::DocumentClosed, K::CurrentDocumentChanged}));
}

}  // namespace
}  // namespace tintwick::test
