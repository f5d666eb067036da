/*
 * Carries one colour between the editor's boxes and the fill or outline of the shapes selected in
 * the drawing application. ExchangeColor starts a Run, which obtains the application, the
 * document, the selection count and a working colour, then goes one of two ways. Setting writes
 * the boxes' RGB into each shape, converted back to the recorded colour model where a conversion
 * exists; getting reads the selection's colour into the boxes. Host calls pass through take, which
 * counts them and names the failing step, and the first failure ends the run. The application
 * object is kept between runs until a failure reports the host gone.
 */
#include "exchange/ColorExchange.h"
#include "automation/HostResult.h"

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "automation/ByNameMembers.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostOperations.h"
#include "automation/HostReasons.h"
#include "exchange/ConversionBack.h"
#include "text/DecimalText.h"
#include "text/StrictInteger.h"

namespace tintwick {
namespace {

// Holds views of text that outlives the run, so naming a step costs nothing until it fails; Named
// then makes the owning copies.
struct StepName {
    std::u16string_view object;
    std::u16string_view operation;
    Route route;
};

// A typed step, its operation named as the operation table names it.
template <auto Operation>
constexpr StepName Typed(std::u16string_view object) {
    // The name is looked up from the member pointer itself, so the reported operation follows the
    // operation table.
    return {object, HostOperationOf<Operation>().role, Route::Typed};
}

// The steps, named as the failure reports them.
constexpr StepName kCreateApplication{u"application", u"CreateObject", Route::Creation};
constexpr StepName kStartSwitch = Typed<&ApplicationInterface::StartSwitch>(u"application");
constexpr StepName kCurrentDocument = Typed<&ApplicationInterface::CurrentDocument>(u"application");
constexpr StepName kQueryDocument{u"document", u"QueryInterface", Route::Query};
constexpr StepName kSelectedShapes = Typed<&DocumentInterface::SelectedShapes>(u"document");
constexpr StepName kShapeCount = Typed<&ShapeCollectionInterface::ShapeCount>(u"selected shapes");
constexpr StepName kCreateColour{u"working color", u"CreateObject", Route::Creation};

// The steps of the set path, which reaches fills, outlines and their colours by member name and
// asks for typed interfaces where it needs them.
constexpr StepName kNewEnum{u"selected shapes", u"NewEnum", Route::Enumeration};
constexpr StepName kNext{u"enumerator", u"Next", Route::Enumeration};
constexpr StepName kFillByName{u"shape", kFillMember, Route::ByName};
constexpr StepName kTypeByName{u"fill", kTypeMember, Route::ByName};
constexpr StepName kUniformColorByName{u"fill", kUniformColorMember, Route::ByName};
constexpr StepName kQueryFillColour{u"fill color", u"QueryInterface", Route::Query};
constexpr StepName kOutlineByName{u"shape", kOutlineMember, Route::ByName};
constexpr StepName kQueryOutline{u"outline", u"QueryInterface", Route::Query};
constexpr StepName kOutlineKind = Typed<&OutlineInterface::OutlineKind>(u"outline");
constexpr StepName kColorByName{u"outline", kColorMember, Route::ByName};
constexpr StepName kQueryOutlineColour{u"outline color", u"QueryInterface", Route::Query};
constexpr StepName kCopyAssignFill{u"fill color", kCopyAssignMember, Route::ByName};
constexpr StepName kCopyAssignOutline{u"outline color", kCopyAssignMember, Route::ByName};
constexpr StepName kQueryWorkingColour{u"working color", u"QueryInterface", Route::Query};

// The steps of the get path, which goes from the document to the colour through typed interfaces.
// It shares kOutlineKind with the set path.
constexpr StepName kSelectionShape = Typed<&DocumentInterface::SelectionShape>(u"document");
constexpr StepName kShapeFill = Typed<&ShapeInterface::ShapeFill>(u"shape");
constexpr StepName kFillKind = Typed<&FillInterface::FillKind>(u"fill");
constexpr StepName kFillColor = Typed<&FillInterface::FillColor>(u"fill");
constexpr StepName kShapeOutline = Typed<&ShapeInterface::ShapeOutline>(u"shape");
constexpr StepName kOutlineColor = Typed<&OutlineInterface::OutlineColor>(u"outline");

// Steps on the working colour, which is the exchange's own object and not a shape's. Setting and
// getting share them, except for SetRGB.
constexpr StepName kCopyFrom = Typed<&ColorInterface::CopyFrom>(u"working color");
constexpr StepName kModelCode = Typed<&ColorInterface::ModelCode>(u"working color");
constexpr StepName kToRGB = Typed<&ColorInterface::ToRGB>(u"working color");
constexpr StepName kSetRGB = Typed<&ColorInterface::SetRGB>(u"working color");

// Ties a component's getter to the name its failure is reported under, so that getPath can read
// all three in one loop.
struct ComponentRead {
    HostResult<std::int32_t> (ColorInterface::*read)() = nullptr;
    StepName name;
};
// Red, green, blue: the position is also the index of the editor box that getPath writes.
constexpr ComponentRead kComponentReads[3] = {
    {&ColorInterface::RedValue, Typed<&ColorInterface::RedValue>(u"working color")},
    {&ColorInterface::GreenValue, Typed<&ColorInterface::GreenValue>(u"working color")},
    {&ColorInterface::BlueValue, Typed<&ColorInterface::BlueValue>(u"working color")},
};

// Indexed like the editor's boxes, so a failure names the box whose text was refused.
constexpr std::u16string_view kBoxNames[3] = {u"red box", u"green box", u"blue box"};

// The two sides are guarded differently: a fill's colour is copied for this one kind, an outline's
// for every kind except kNoOutline.
constexpr std::int32_t kUniformFill = 1;
constexpr std::int32_t kNoOutline = 0;

HostStep Named(const StepName& name) {
    return {std::u16string(name.object), std::u16string(name.operation), name.route};
}

// A failure the exchange finds itself in what a step gave.
ExchangeFailure Failure(const StepName& name, std::u16string reason) {
    return {Named(name), std::move(reason)};
}

}  // namespace

// One exchange: its objects live in this run's locals and are released when
// it returns.
class ColorExchange::Run {
  public:
    Run(ColorExchange& owner) : owner_(owner) {}

    // A step's outcome as the exchange sees it: a failure names the step.
    template <class T>
    using Step = HostResult<T, ExchangeFailure>;

    // Host calls made so far, the failed one included. ExchangeColor relies on this: 1 after a
    // failure means that the very first call failed.
    std::int64_t steps() const { return steps_; }
    const ExchangeProgress& progress() const { return progress_; }

    // isFill chooses between fill and outline, isSet between writing to the shapes and reading
    // from them. The order matters: the count is known before a working colour is created, so an
    // empty selection ends early.
    ExchangeStatus exchange(bool isFill, bool isSet) {
        // With an application already held, nothing is created and StartSwitch becomes the first
        // step. The retry in ExchangeColor depends on that.
        if (!owner_.application_) {
            Step<ObjectRef> created =
                take(owner_.factory_.createInstance(kApplicationClass, kApplicationInterface),
                     kCreateApplication);
            TINTWICK_RETURN_IF_FAILED(created);
            // The cast gives null both for a missing object and for one of another type, so a
            // single test covers the two. The held application is set only after it.
            auto application = std::dynamic_pointer_cast<ApplicationInterface>(created.value());
            if (!application) {
                return Failure(kCreateApplication,
                               u"the drawing application gave no application object.");
            }
            owner_.application_ = std::move(application);
        }
        // A local handle, so that the application stays usable to the end of
        // this run whatever happens to the held one.
        const std::shared_ptr<ApplicationInterface> application = owner_.application_;

        if (ExchangeStatus s = take(application->StartSwitch(true), kStartSwitch); !s) {
            return s;
        }
        // The inner blocks here and below release the intermediate host objects as soon as the one
        // needed value is out. Of this block just the typed document remains.
        std::shared_ptr<DocumentInterface> document;
        {
            Step<ObjectRef> current =
                nonNull(take(application->CurrentDocument(), kCurrentDocument), kCurrentDocument);
            TINTWICK_RETURN_IF_FAILED(current);
            Step<std::shared_ptr<DocumentInterface>> queried =
                query<DocumentInterface>(*current.value(), kQueryDocument);
            TINTWICK_RETURN_IF_FAILED(queried);
            document = std::move(queried).value();
        }
        std::int32_t count = 0;
        {
            Step<std::shared_ptr<ShapeCollectionInterface>> shapes =
                nonNull(take(document->SelectedShapes(), kSelectedShapes), kSelectedShapes);
            TINTWICK_RETURN_IF_FAILED(shapes);
            Step<std::int32_t> counted = take(shapes.value()->ShapeCount(), kShapeCount);
            TINTWICK_RETURN_IF_FAILED(counted);
            count = counted.value();
            // Refused here because setPath uses the count as its limit, and a negative limit would
            // never equal its running number.
            if (count < 0) {
                return Failure(kShapeCount,
                               u"the drawing application counted fewer than no selected shapes.");
            }
        }
        // An empty selection is a success in both directions: the boxes go to zero and no working
        // colour is created.
        if (count == 0) {
            zeros();
            return {};
        }
        // Progress is about writing, so a get leaves it at its initial value.
        if (isSet) {
            progress_.selectedShapes = count;
        }
        std::shared_ptr<ColorInterface> working;
        {
            Step<ObjectRef> created =
                take(owner_.factory_.createInstance(kColorClass, kColorInterface), kCreateColour);
            TINTWICK_RETURN_IF_FAILED(created);
            working = std::dynamic_pointer_cast<ColorInterface>(created.value());
            if (!working) {
                return Failure(kCreateColour, u"the drawing application gave no color object.");
            }
        }
        // Setting takes over the handle, because setShape replaces the working colour after each
        // shape. Getting keeps one colour throughout and needs just a reference.
        return isSet ? setPath(*document, std::move(working), isFill, count)
                     : getPath(*document, *working, isFill);
    }

  private:
    template <class T>
    Step<T> take(HostResult<T>&& result, const StepName& name) {
        // Counted before the result is looked at, so that a failing call is part of the count.
        ++steps_;
        if (!result) {
            // The host says why; the exchange names the step as it took it.
            ExchangeFailure failure{std::move(result).failure(), Named(name)};
            // A failure leaves here with a reason in any case, even if the host gave none; what
            // else the host's failure carries, such as hostGone, is kept.
            if (failure.reason.empty()) {
                failure.reason = kNoReasonGiven;
            }
            return failure;
        }
        // A step without a value reports plain success; the other branch moves the value out, so
        // an object handle is passed on rather than copied.
        if constexpr (std::is_void_v<T>) {
            return {};
        } else {
            return std::move(result).value();
        }
    }

    // A successful step that gave no object counts as a failure of that step.
    template <class T>
    static Step<std::shared_ptr<T>> nonNull(Step<std::shared_ptr<T>>&& result,
                                            const StepName& name) {
        // A result that already failed passes through with its own reason. The check is no host
        // call and adds nothing to the step count.
        if (result && !result.value()) {
            return Failure(name, std::u16string(kNoObjectReason));
        }
        return std::move(result);
    }

    template <class I>
    Step<std::shared_ptr<I>> query(HostObject& object, const StepName& name) {
        // Both a failed query and a query that succeeds with a null interface come out as failures
        // of this step, so callers may dereference the value at once.
        return nonNull(take(QueryAs<I>(object), name), name);
    }

    // A member read by name whose value must be an object.
    Step<ObjectRef> readObject(HostObject& object, std::u16string_view member,
                               const StepName& name) {
        Step<Variant> value = take(object.invoke(member, {}), name);
        TINTWICK_RETURN_IF_FAILED(value);
        // The call itself succeeded, but a value without an object in it is of no use to the
        // callers, so it fails under the same step name and the reason names the member.
        ObjectRef result = ObjectIn(value.value());
        if (!result) {
            return Failure(name, NoObjectForReason(member));
        }
        return result;
    }

    // A member read by name whose value must be a number.
    Step<double> readNumber(HostObject& object, std::u16string_view member, const StepName& name) {
        Step<Variant> value = take(object.invoke(member, {}), name);
        TINTWICK_RETURN_IF_FAILED(value);
        // Hosts may hand a number over as an integer or as a double, and both are accepted. Any
        // other kind of value, text for instance, is a failure and not a zero.
        if (const auto* i = std::get_if<std::int32_t>(&value.value())) {
            return static_cast<double>(*i);
        }
        if (const auto* d = std::get_if<double>(&value.value())) {
            return *d;
        }
        return Failure(name, u"the drawing application gave no number for \"" +
                                 std::u16string(member) + u"\".");
    }

    // The shape's fill or outline colour as an object reached by name.
    Step<ObjectRef> shapeColour(HostObject& shape, bool isFill) {
        // Two reads by name, first the fill or outline and then its colour. Each call starts again
        // from the shape, so the caller gets the colour the shape has at that moment.
        Step<ObjectRef> holder = isFill ? readObject(shape, kFillMember, kFillByName)
                                        : readObject(shape, kOutlineMember, kOutlineByName);
        if (!holder) {
            return holder;
        }
        return isFill ? readObject(*holder.value(), kUniformColorMember, kUniformColorByName)
                      : readObject(*holder.value(), kColorMember, kColorByName);
    }

    // Copies the shape's colour into the working colour when the guard lets it.
    ExchangeStatus guardAndCopy(HostObject& shape, ColorInterface& working, bool isFill) {
        // Stays false for a fill that is not uniform or an outline of kind none. The method then
        // succeeds without touching the working colour, which keeps the colour and model it had,
        // and setShape carries on with those.
        bool copy = false;
        if (isFill) {
            Step<ObjectRef> fill = readObject(shape, kFillMember, kFillByName);
            TINTWICK_RETURN_IF_FAILED(fill);
            Step<double> kind = readNumber(*fill.value(), kTypeMember, kTypeByName);
            TINTWICK_RETURN_IF_FAILED(kind);
            // The kind arrives as a double, and the comparison is exact: 1.0 matches, 1.5 does
            // not.
            copy = kind.value() == kUniformFill;
        } else {
            Step<ObjectRef> outline = readObject(shape, kOutlineMember, kOutlineByName);
            TINTWICK_RETURN_IF_FAILED(outline);
            // Unlike the fill's kind, the outline's is read through a typed interface, hence the
            // extra query.
            Step<std::shared_ptr<OutlineInterface>> typed =
                query<OutlineInterface>(*outline.value(), kQueryOutline);
            TINTWICK_RETURN_IF_FAILED(typed);
            Step<std::int32_t> kind = take(typed.value()->OutlineKind(), kOutlineKind);
            TINTWICK_RETURN_IF_FAILED(kind);
            copy = kind.value() != kNoOutline;
        }
        if (!copy) {
            return {};
        }
        // Starts from the shape again instead of using the holder read above, which adds two host
        // calls to the step count.
        Step<ObjectRef> colour = shapeColour(shape, isFill);
        TINTWICK_RETURN_IF_FAILED(colour);
        Step<std::shared_ptr<ColorInterface>> typed =
            query<ColorInterface>(*colour.value(), isFill ? kQueryFillColour : kQueryOutlineColour);
        TINTWICK_RETURN_IF_FAILED(typed);
        return take(working.CopyFrom(*typed.value()), kCopyFrom);
    }

    // `count` is what the selection counted; an enumeration that gives more
    // shapes than that is refused, so that a host cannot keep the exchange
    // (and with it the window) busy without end.
    ExchangeStatus setPath(DocumentInterface& document, std::shared_ptr<ColorInterface> working,
                           bool isFill, std::int32_t count) {
        // The collection is fetched anew, not passed on from the count in exchange, and it is
        // released with this block; the enumerator alone is kept for the loop.
        std::shared_ptr<Enumerator> enumerator;
        {
            Step<std::shared_ptr<ShapeCollectionInterface>> shapes =
                nonNull(take(document.SelectedShapes(), kSelectedShapes), kSelectedShapes);
            TINTWICK_RETURN_IF_FAILED(shapes);
            Step<std::shared_ptr<Enumerator>> opened =
                nonNull(take(shapes.value()->newEnum(), kNewEnum), kNewEnum);
            TINTWICK_RETURN_IF_FAILED(opened);
            enumerator = std::move(opened).value();
        }
        std::int32_t enumerated = 0;
        for (;;) {
            Step<std::optional<Variant>> next = take(enumerator->Next(), kNext);
            TINTWICK_RETURN_IF_FAILED(next);
            // No value means the enumeration is over. Ending with fewer shapes than were counted
            // is a success.
            if (!next.value()) {
                return {};
            }
            const ObjectRef shape = ObjectIn(*next.value());
            if (!shape) {
                return Failure(kNext, std::u16string(kNotAShapeReason));
            }
            // Compares first and increments afterwards. With a count of 2 the first two shapes see
            // 0 and 1 and pass; a third sees 2 and is refused before anything is written to it.
            if (enumerated++ == count) {
                return Failure(kNext, u"the selection gave more shapes than it counted.");
            }
            // The first failing shape ends the exchange. Shapes before it keep their new colour,
            // and progress_ tells how many there are.
            if (ExchangeStatus s = setShape(*shape, working, isFill); !s) {
                return s;
            }
        }
    }

    // Recolours one shape: copy its colour, note the model, put in the boxes' RGB, convert back
    // and assign. The working colour is passed by reference to the handle because the last step
    // replaces it for the next shape.
    ExchangeStatus setShape(HostObject& shape, std::shared_ptr<ColorInterface>& working,
                            bool isFill) {
        if (ExchangeStatus s = guardAndCopy(shape, *working, isFill); !s) {
            return s;
        }
        // Asked before ToRGB, since afterwards the colour would answer with the RGB code and the
        // shape's own model would be lost.
        Step<std::int32_t> recorded = take(working->ModelCode(), kModelCode);
        TINTWICK_RETURN_IF_FAILED(recorded);
        const std::int32_t model = recorded.value();
        if (model != kRgbModelCode) {
            if (ExchangeStatus s = take(working->ToRGB(), kToRGB); !s) {
                return s;
            }
        }
        // The boxes are read for each shape, and all three must hold whole numbers before SetRGB
        // is called. Text that is not a number therefore stops the run before this shape is
        // written. It is no host call, so the step count does not change.
        std::array<std::int32_t, 3> rgb{};
        for (int i = 0; i < 3; ++i) {
            const std::optional<std::int32_t> value =
                StrictInteger(owner_.editor_.componentText(i));
            if (!value) {
                const std::u16string box(kBoxNames[i]);
                return Failure({box, u"StrictInteger", Route::BoxText},
                               u"the " + box + u" does not hold a whole number.");
            }
            rgb[i] = *value;
        }
        if (ExchangeStatus s = take(working->SetRGB(rgb[0], rgb[1], rgb[2]), kSetRGB); !s) {
            return s;
        }
        // Back into the recorded model by its own conversion; SetRGB left
        // the colour in RGB already.
        if (const ConversionBack* back = FindConversionBack(model)) {
            // The table entry supplies both the conversion to call and the name to report. For a
            // model without an entry this is skipped and the shape receives the colour in RGB.
            if (ExchangeStatus s = take(((*working).*back->member)(),
                                        {u"working color", back->name, Route::Typed});
                !s) {
                return s;
            }
        }
        // Write back, whatever the fill or outline kind.
        Step<ObjectRef> target = shapeColour(shape, isFill);
        TINTWICK_RETURN_IF_FAILED(target);
        const StepName& assign = isFill ? kCopyAssignFill : kCopyAssignOutline;
        // A named variable and not a temporary, because the host may replace the value during the
        // call and it is read again below.
        Argument reference{Variant(ObjectRef(working)), true};
        Step<Variant> assigned = take(
            target.value()->invoke(kCopyAssignMember, std::span<Argument>(&reference, 1)), assign);
        // A failure here leaves before the counter, so a refused assignment is not reported as a
        // written shape.
        TINTWICK_RETURN_IF_FAILED(assigned);
        ++progress_.shapesWritten;  // the shape holds the new color from here on
        // Checked after the shape was counted: a failure from here on still reports this shape as
        // written.
        const ObjectRef back = ObjectIn(reference.value);
        if (!back) {
            return Failure(assign, u"the drawing application did not hand the working color back.");
        }
        Step<std::shared_ptr<ColorInterface>> taken =
            query<ColorInterface>(*back, kQueryWorkingColour);
        TINTWICK_RETURN_IF_FAILED(taken);
        // The next shape works with the colour object the host handed back, not with the one sent
        // in.
        working = std::move(taken).value();
        return {};
    }

    // Copies the selection's colour into the working colour when the guard lets it.
    ExchangeStatus getGuardAndCopy(DocumentInterface& document, ColorInterface& working,
                                   bool isFill) {
        // The first pass looks at the kind, the second fetches the colour, and each starts over
        // from the document's selection. For a uniform fill that makes seven host calls: shape,
        // fill, kind, then shape, fill, colour and the copy.
        for (int pass = 0; pass < 2; ++pass) {
            Step<std::shared_ptr<ShapeInterface>> shape =
                nonNull(take(document.SelectionShape(), kSelectionShape), kSelectionShape);
            TINTWICK_RETURN_IF_FAILED(shape);
            std::shared_ptr<ColorInterface> colour;
            if (isFill) {
                Step<std::shared_ptr<FillInterface>> fill =
                    nonNull(take(shape.value()->ShapeFill(), kShapeFill), kShapeFill);
                TINTWICK_RETURN_IF_FAILED(fill);
                if (pass == 0) {
                    Step<std::int32_t> kind = take(fill.value()->FillKind(), kFillKind);
                    TINTWICK_RETURN_IF_FAILED(kind);
                    // Not an error: the working colour stays as it was created, and getPath goes
                    // on to read that.
                    if (kind.value() != kUniformFill) {
                        return {};
                    }
                    // Ends the first pass and releases its shape and fill; the second pass gets
                    // both again.
                    continue;
                }
                Step<std::shared_ptr<ColorInterface>> got =
                    nonNull(take(fill.value()->FillColor(), kFillColor), kFillColor);
                TINTWICK_RETURN_IF_FAILED(got);
                colour = std::move(got).value();
            } else {
                Step<std::shared_ptr<OutlineInterface>> outline =
                    nonNull(take(shape.value()->ShapeOutline(), kShapeOutline), kShapeOutline);
                TINTWICK_RETURN_IF_FAILED(outline);
                if (pass == 0) {
                    Step<std::int32_t> kind = take(outline.value()->OutlineKind(), kOutlineKind);
                    TINTWICK_RETURN_IF_FAILED(kind);
                    // As with a fill that has no uniform colour, success without a copy. Any other
                    // outline kind goes on to the second pass.
                    if (kind.value() == kNoOutline) {
                        return {};
                    }
                    continue;
                }
                Step<std::shared_ptr<ColorInterface>> got =
                    nonNull(take(outline.value()->OutlineColor(), kOutlineColor), kOutlineColor);
                TINTWICK_RETURN_IF_FAILED(got);
                colour = std::move(got).value();
            }
            // Reached in the second pass alone, with the colour set by one of the two branches and
            // already checked for null.
            return take(working.CopyFrom(*colour), kCopyFrom);
        }
        return {};
    }

    // Shows the selection's colour in the boxes, converted to RGB in the working colour, so the
    // shape itself is not changed.
    ExchangeStatus getPath(DocumentInterface& document, ColorInterface& working, bool isFill) {
        if (ExchangeStatus s = getGuardAndCopy(document, working, isFill); !s) {
            return s;
        }
        Step<std::int32_t> model = take(working.ModelCode(), kModelCode);
        TINTWICK_RETURN_IF_FAILED(model);
        if (model.value() != kRgbModelCode) {
            if (ExchangeStatus s = take(working.ToRGB(), kToRGB); !s) {
                return s;
            }
        }
        // The model is asked for again because a successful ToRGB need not have produced RGB. If
        // it did not, the boxes show zeros and the exchange counts as a success.
        model = take(working.ModelCode(), kModelCode);
        TINTWICK_RETURN_IF_FAILED(model);
        if (model.value() != kRgbModelCode) {
            zeros();
            return {};
        }
        for (int i = 0; i < 3; ++i) {
            const ComponentRead& component = kComponentReads[i];
            // Calls the getter through its member pointer; the name beside it makes a failure
            // point to the exact component.
            Step<std::int32_t> value = take((working.*component.read)(), component.name);
            TINTWICK_RETURN_IF_FAILED(value);
            // The boxes hold 0 to 255 in every state the editor leaves; a host
            // value outside that is refused rather than written.
            if (value.value() < 0 || value.value() > 255) {
                return Failure(component.name,
                               u"the drawing application gave a color component outside 0 to 255.");
            }
            owner_.editor_.setComponentText(i, DecimalText(value.value()));
        }
        // Needed when the editor is in hex mode, where ColorEditor does not update the hex text on
        // a component change. There the new hex text in turn updates the swatch.
        owner_.editor_.RefreshHex();
        return {};
    }

    // Black stands for "no colour to show", for an empty selection as well as for a colour that
    // would not become RGB. The hex text is refreshed for the same reason as in getPath.
    void zeros() {
        for (int i = 0; i < 3; ++i) {
            owner_.editor_.setComponentText(i, u"0");
        }
        owner_.editor_.RefreshHex();
    }

    // Gives the run access to the factory, the editor and the held application, which outlasts the
    // run while the objects in its locals do not.
    ColorExchange& owner_;
    std::int64_t steps_ = 0;
    ExchangeProgress progress_;
};

ExchangeStatus ColorExchange::ExchangeColor(bool isFill, bool isSet) {
    // Noted before the run, because the run itself fills application_ when it is empty.
    const bool held = application_ != nullptr;
    Run run(*this);
    ExchangeStatus status = run.exchange(isFill, isSet);
    // Stored for failed runs too, so that the caller can tell how far the exchange came.
    lastStepCount_ = run.steps();
    lastProgress_ = run.progress();
    // Other failures keep the application for the next exchange; a vanished host makes the held
    // object useless, so the next run has to create a new one.
    if (!status && status.failure().hostGone) {
        application_.reset();
        // The held application object of a drawing application that was
        // restarted since the last exchange fails at the very first step,
        // before anything was read or written: obtain it again at once, so
        // that the user's click reaches the running application.
        if (held && run.steps() == 1) {
            // Since application_ was just cleared, this run begins by creating the application.
            // There is no third attempt. Had nothing been held, the single failed step would have
            // been that creation, and a repeat would bring nothing new.
            Run again(*this);
            status = again.exchange(isFill, isSet);
            // The steps add up over both runs: 1 failed and 12 further calls give 13. Progress is
            // replaced instead, as a run that ended at its first step has written nothing.
            lastStepCount_ += again.steps();
            lastProgress_ = again.progress();
            // The new application can vanish as well, and it must not be held for the next
            // exchange either.
            if (!status && status.failure().hostGone) {
                application_.reset();
            }
        }
    }
    return status;
}

}  // namespace tintwick
