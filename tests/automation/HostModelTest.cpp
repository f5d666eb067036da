// The automation objects every host shares, over a backend that only gives
// reasons: the objects pass the reasons on and guard the host's liveness.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Buttons.h"
#include "FakeExchangeEditor.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostInterfaces.h"
#include "automation/HostModel.h"
#include "exchange/ColorExchange.h"

namespace tintwick {
namespace {

// Names the four calls a shape can receive, so that a test can refuse one of them and let the
// others through.
enum class ShapeCall { Reach, Kind, Read, Write };

// One document with one selected shape, whose every answer (or the answers
// to one call only) can be made a refusal; it counts the calls that reach it.
struct FakeHost {
    // Read anew at each alive() call, so a test can end the host while its objects are still held.
    bool alive = true;
    std::u16string refusal;  // empty: the shape's steps succeed
    // Without a value a refusal hits all four calls. It has no effect while `refusal` is empty.
    std::optional<ShapeCall> refusedOnly;
    // Only FakeShape adds to this; fetching the document, the selection or the shape does not.
    int calls = 0;
    // Kept by FakeBackend's objectCreated and objectReleased; zero again once every object has
    // gone.
    int liveObjects = 0;
    // Differs from the 1, 2, 3 of the free colour in Reach, so a copied value can be told from the
    // original one.
    HostColor fill = RgbColor(10, 20, 30);
};

// Uses the host's text at the time of the call, so a refusal set after the objects were made still
// takes effect.
HostFailure Refusal(const FakeHost& host) {
    return BackendFailure(host.refusal);
}

class FakeShape final : public BackendShape {
  public:
    explicit FakeShape(std::shared_ptr<FakeHost> host) : host_(std::move(host)) {}
    HostStatus reach() override { return answer(ShapeCall::Reach, HostStatus()); }
    HostResult<std::int32_t> kind(ShapePart) override {
        return answer(ShapeCall::Kind, HostResult<std::int32_t>(1));
    }
    HostResult<HostColor> readColor(ShapePart) override {
        return answer(ShapeCall::Read, HostResult<HostColor>(host_->fill));
    }
    HostStatus writeColor(ShapePart, const HostColor& value) override {
        // Tested before storing, so that a refused write leaves the fill as it was. answer() then
        // counts the call and gives the status.
        if (!refused(ShapeCall::Write)) {
            host_->fill = value;
        }
        return answer(ShapeCall::Write, HostStatus());
    }

  private:
    bool refused(ShapeCall call) const {
        return !host_->refusal.empty() && (!host_->refusedOnly || *host_->refusedOnly == call);
    }
    // Counts first, so refused calls are included. The caller builds `ok` in either case, and it
    // is dropped on a refusal.
    template <class R>
    R answer(ShapeCall call, R ok) {
        ++host_->calls;
        return refused(call) ? R(Refusal(*host_)) : std::move(ok);
    }
    std::shared_ptr<FakeHost> host_;
};

class FakeSelection final : public BackendSelection {
  public:
    explicit FakeSelection(std::shared_ptr<FakeHost> host) : host_(std::move(host)) {}
    HostResult<std::int32_t> count() override { return 1; }
    // Gives a new object each time, whatever the index, but over the same FakeHost, so what one
    // shape writes the next one reads.
    HostResult<std::shared_ptr<BackendShape>> shape(std::int32_t) override {
        return std::shared_ptr<BackendShape>(std::make_shared<FakeShape>(host_));
    }

  private:
    std::shared_ptr<FakeHost> host_;
};

class FakeDocument final : public BackendDocument {
  public:
    explicit FakeDocument(std::shared_ptr<FakeHost> host) : host_(std::move(host)) {}
    HostResult<std::shared_ptr<BackendSelection>> selection() override {
        return std::shared_ptr<BackendSelection>(std::make_shared<FakeSelection>(host_));
    }

  private:
    std::shared_ptr<FakeHost> host_;
};

class FakeBackend final : public HostBackend {
  public:
    explicit FakeBackend(std::shared_ptr<FakeHost> host) : host_(std::move(host)) {}
    bool alive() const override { return host_->alive; }
    std::u16string_view goneReason() const override { return u"gone."; }
    void objectCreated() override { ++host_->liveObjects; }
    void objectReleased() override { --host_->liveObjects; }
    // Any two fake backends count as one host, even as separate objects. Reach and
    // FakeClassFactory rely on separate backends: each application or colour they make gets its
    // own.
    bool sameHost(const HostBackend& other) const override {
        return dynamic_cast<const FakeBackend*>(&other) != nullptr;
    }
    HostStatus startSwitch(bool) override { return {}; }
    HostResult<std::shared_ptr<BackendDocument>> currentDocument() override {
        return std::shared_ptr<BackendDocument>(std::make_shared<FakeDocument>(host_));
    }

  private:
    std::shared_ptr<FakeHost> host_;
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. On failure the test is
// marked failed and a default T comes back, a null pointer for the interfaces.
template <class T>
T Take(HostResult<T> result) {
    EXPECT_TRUE(result.ok());
    return result.ok() ? std::move(result).value() : T{};
}

// Holds the objects of one walk through the model; they are released when it goes out of scope.
struct Reached {
    std::shared_ptr<ShapeInterface> shape;
    std::shared_ptr<FillInterface> fill;
    std::shared_ptr<ColorInterface> colour;
    std::shared_ptr<ColorInterface> free;
};

// Walks from the application through document, shape and fill to the fill's colour. Each step must
// succeed, so call it before setting a refusal or ending the host. The application and document
// are released on return, while the four objects kept must go on working.
Reached Reach(const std::shared_ptr<FakeHost>& host) {
    auto application = std::dynamic_pointer_cast<ApplicationInterface>(
        MakeHostApplication(std::make_shared<FakeBackend>(host)));
    Reached r;
    auto document = Take(QueryAs<DocumentInterface>(*Take(application->CurrentDocument())));
    r.shape = Take(document->SelectionShape());
    r.fill = Take(r.shape->ShapeFill());
    r.colour = Take(r.fill->FillColor());
    // A colour that belongs to no shape, made directly with its own backend over the same host.
    r.free = std::dynamic_pointer_cast<ColorInterface>(
        MakeHostColor(std::make_shared<FakeBackend>(host), RgbColor(1, 2, 3)));
    return r;
}

TEST(HostModel, ABackendsRefusalKeepsItsReasonOnEveryObject) {
    auto host = std::make_shared<FakeHost>();
    Reached r = Reach(host);
    // Set after Reach, whose own steps would otherwise be refused. With refusedOnly unset, each
    // shape call now fails.
    host->refusal = u"the shape is locked.";
    struct Case {
        HostFailure failure;
    };
    // A named variable because invoke takes a span, which needs an existing object to point at.
    Argument source{Variant(ObjectRef(r.free)), true};
    // Mixes typed methods with calls by name, since both routes have to carry the reason through
    // unaltered.
    const Case cases[] = {
        {r.fill->FillKind().failure()},
        {r.fill->invoke(u"Type", {}).failure()},
        {r.shape->ShapeFill().failure()},
        {r.shape->invoke(u"Outline", {}).failure()},
        {r.colour->RedValue().failure()},
        {r.colour->ToLab().failure()},
        {r.colour->invoke(u"CopyAssign", std::span<Argument>(&source, 1)).failure()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.failure.reason, u"the shape is locked.");
        EXPECT_FALSE(c.failure.hostGone);
    }
}

// The exchange over these objects: the application and the working colour
// are the model's own.
class FakeClassFactory final : public ClassFactory {
  public:
    explicit FakeClassFactory(std::shared_ptr<FakeHost> host) : host_(std::move(host)) {}
    // Any class other than the application yields a black colour, the exchange's working colour.
    // Each instance gets its own backend, but they share the host and so its refusals and counts.
    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override {
        const auto backend = std::make_shared<FakeBackend>(host_);
        const ObjectRef object = classId == kApplicationClass
                                     ? MakeHostApplication(backend)
                                     : MakeHostColor(backend, RgbColor(0, 0, 0));
        return object->queryInterface(interfaceId);
    }

  private:
    std::shared_ptr<FakeHost> host_;
};

TEST(HostModel, ABackendsRefusalEndsTheExchangeAtTheStepThatAsked) {
    // One backend call surfaces as different steps depending on the button: a refused Kind is
    // reported as the typed FillKind when getting the fill, but as Type by name when setting it.
    const struct {
        std::optional<ShapeCall> refused;
        test::Button button;
        HostStep step;
    } cases[] = {
        {ShapeCall::Kind, test::kGetFill, {u"fill", u"FillKind", Route::Typed}},
        {ShapeCall::Kind, test::kSetFill, {u"fill", u"Type", Route::ByName}},
        {ShapeCall::Reach, test::kGetFill, {u"shape", u"ShapeFill", Route::Typed}},
        {ShapeCall::Reach, test::kSetOutline, {u"shape", u"Outline", Route::ByName}},
        {ShapeCall::Read, test::kGetFill, {u"working color", u"CopyFrom", Route::Typed}},
        {ShapeCall::Write, test::kSetFill, {u"fill color", u"CopyAssign", Route::ByName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.name);
        auto host = std::make_shared<FakeHost>();
        host->refusal = u"the shape is locked.";
        // Lets the earlier steps succeed, so that the exchange gets as far as the step the case
        // expects.
        host->refusedOnly = c.refused;
        FakeClassFactory factory(host);
        test::FakeExchangeEditor editor;
        editor.show(1, 2, 3);
        ColorExchange exchange(factory, editor);
        const ExchangeStatus status = exchange.ExchangeColor(c.button.isFill, c.button.isSet);
        // The lines below read failure(), so the test must stop here if the exchange succeeded.
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.failure().step, c.step);
        EXPECT_EQ(status.failure().reason, u"the shape is locked.");
        EXPECT_FALSE(status.failure().hostGone);
    }
}

TEST(HostModel, AGoneHostIsNotAskedAndEveryObjectIsReleased) {
    auto host = std::make_shared<FakeHost>();
    {
        // The inner block drops these handles before the last check, while `host` outlives them so
        // that its count can still be read.
        Reached r = Reach(host);
        EXPECT_GT(host->liveObjects, 0);
        // Done while the host is alive: the red of 10 comes from the shape's fill and replaces the
        // free colour's own 1.
        ASSERT_TRUE(r.free->CopyFrom(*r.colour).ok());
        EXPECT_EQ(Take(r.free->RedValue()), 10);
        host->alive = false;
        // Taken after the last permitted call, so any later shape call would show as a difference.
        const int calls = host->calls;
        // Covers reading, writing, a call by name and queryInterface, and also the free colour,
        // which has no shape behind it but still depends on the host.
        const HostFailure failures[] = {
            r.fill->FillKind().failure(),
            r.shape->invoke(u"Fill", {}).failure(),
            r.colour->SetRGB(1, 2, 3).failure(),
            r.free->ModelCode().failure(),
            r.shape->queryInterface(kShapeInterface).failure(),
        };
        for (const HostFailure& failure : failures) {
            EXPECT_TRUE(failure.hostGone);
            EXPECT_EQ(failure.reason, u"gone.");
        }
        // No refusal is set, so the fake shape would have answered; the equal count shows that the
        // calls stopped before reaching it.
        EXPECT_EQ(host->calls, calls);
    }
    EXPECT_EQ(host->liveObjects, 0);
}

}  // namespace
}  // namespace tintwick
