/*
 * Reads the colours and styles of a selection's shapes in bulk and takes changes to them over a
 * write channel. execute does one of three jobs, told apart by the argument names: read a range of
 * shapes, open the channel, or store the undo step. read keeps the property sets it found by shape
 * index and member place; a change names its target by these two numbers, and ReadShapes::take
 * looks it up and hands it to the undo step. So the shapes must be read and the step stored before
 * a change can be written.
 */
#include "officeextension/SelectionReader.h"

#include <unordered_map>
#include <vector>

#include <rtl/string.hxx>

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/drawing/FillStyle.hpp>
#include <com/sun/star/drawing/LineStyle.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>

#include "officeextension/ExtensionNames.h"

namespace tintwick {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

// In the sorted order LibreOffice's multiple-property calls take.
const Sequence<OUString>& ColorProperties() {
    // The places matter as well: CollectMembers takes values[1] for the fill style and values[3]
    // for the line style, and the answer carries the values in this order.
    static const OUString kNames[] = {"FillColor", "FillStyle", "LineColor", "LineStyle"};
    static const Sequence<OUString> names(kNames, 4);
    return names;
}

using Properties = Reference<css::beans::XMultiPropertySet>;

// Goes down through groups, depth first, and adds one entry for each shape that is no group. Both
// lists grow together, so a member's place in the answer is its place in kept, which a change
// later gives as its member number. A group of A and an inner group of B and C gives A 0, B 1 and
// C 2; a shape without XMultiPropertySet gets no number.
void CollectMembers(const Reference<css::drawing::XShape>& shape, std::vector<Any>& members,
                    std::vector<Properties>& kept) {
    const Reference<css::container::XIndexAccess> group(shape, UNO_QUERY);
    if (group.is()) {
        for (sal_Int32 i = 0, n = group->getCount(); i < n; ++i) {
            Reference<css::drawing::XShape> member;
            if (group->getByIndex(i) >>= member) {
                CollectMembers(member, members, kept);
            }
        }
        return;
    }
    const Properties properties(shape, UNO_QUERY);
    if (!properties.is()) {
        return;
    }
    kept.push_back(properties);
    const Sequence<Any> values = properties->getPropertyValues(ColorProperties());
    bool table = false;
    // Asking about a table costs further calls, so only a shape that gave no value for one of the
    // styles is asked.
    if (!values[1].hasValue() || !values[3].hasValue()) {
        // A table names no service of its own; its template is its own.
        const Reference<css::beans::XPropertySet> kind(shape, UNO_QUERY);
        table = kind.is() && kind->getPropertySetInfo()->hasPropertyByName("TableTemplate");
    }
    // One member of the answer: its property set, its four values and whether it is a table.
    const Any parts[] = {Any(properties), Any(values), Any(table)};
    members.push_back(Any(Sequence<Any>(parts, 3)));
}

// The values a change may carry for a style: those of the enumeration.
bool IsStyle(bool fill, std::int32_t value) {
    // The number comes from the channel and is checked before StyleValue casts it: 3 is a fill
    // style (HATCH) but no line style, where DASH, 2, is the last.
    return value >= 0 && value <= (fill ? std::int32_t(css::drawing::FillStyle_BITMAP)
                                        : std::int32_t(css::drawing::LineStyle_DASH));
}

// The value must carry the enumeration's own UNO type, which a plain number put into an Any would
// not.
Any StyleValue(bool fill, std::int32_t value) {
    return fill ? Any(static_cast<css::drawing::FillStyle>(value))
                : Any(static_cast<css::drawing::LineStyle>(value));
}

std::string Utf8(const OUString& text) {
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return {bytes.getStr(), std::size_t(bytes.getLength())};
}

}  // namespace

// What the reader has read, shared with its write channel's thread.
struct SelectionReader::ReadShapes {
    // Guards the fields below, which execute fills and take reads on the channel's thread.
    std::mutex mutex;
    // Held and not merely noted: while this reference lives, no new object can pass for the same
    // selection.
    Reference<css::uno::XInterface> selection;
    // The key is the shape's index in the selection, the place in the vector its member number.
    std::unordered_map<sal_Int32, std::vector<Properties>> members;
    Reference<css::container::XIndexContainer> undoStep;

    // Hands one change to the undo step, which writes it.
    writechannel::Answer take(const writechannel::Change& change) {
        using writechannel::Outcome;
        writechannel::Answer answer{change.sequence, Outcome::Written, {}};
        Properties member;
        Reference<css::container::XIndexContainer> step;
        {
            // Only the references are copied out under the lock, so a slow write does not hold up
            // a read.
            const std::lock_guard lock(mutex);
            const auto shape = members.find(change.shape);
            if (shape != members.end() && change.member >= 0 &&
                std::size_t(change.member) < shape->second.size()) {
                member = shape->second[std::size_t(change.member)];
            }
            step = undoStep;
        }
        // Nothing is written for a shape that was not read, a member number out of range, a
        // missing undo step or a style outside its enumeration. Both styles are checked even if
        // the change is for the colour alone.
        if (!member.is() || !step.is() || !IsStyle(change.fill, change.styleBefore) ||
            !IsStyle(change.fill, change.styleAfter)) {
            answer.outcome = Outcome::Unknown;
            return answer;
        }
        const OUString color = change.fill ? OUString("FillColor") : OUString("LineColor");
        const OUString style = change.fill ? OUString("FillStyle") : OUString("LineStyle");
        // How many entries of the arrays below are sent: 1 is the colour alone, 2 the colour and
        // the style.
        const sal_Int32 written = change.withStyle ? 2 : 1;
        const OUString names[] = {color, style};
        const Any before[] = {Any(change.colorBefore), StyleValue(change.fill, change.styleBefore)};
        const Any after[] = {Any(change.colorAfter), StyleValue(change.fill, change.styleAfter)};
        const Any parts[] = {Any(member), Any(Sequence<OUString>(names, written)),
                             Any(Sequence<Any>(before, written)),
                             Any(Sequence<Any>(after, written))};
        try {
            // The kind of exception decides the outcome. The general catch stands last, since
            // ahead of the other two it would take theirs as well, and it alone passes the message
            // on as the reason.
            step->insertByIndex(change.position, Any(Sequence<Any>(parts, 4)));
        } catch (const css::lang::IllegalArgumentException&) {
            answer.outcome = Outcome::Undone;
        } catch (const css::lang::DisposedException&) {
            answer.outcome = Outcome::Disposed;
        } catch (const css::uno::Exception& e) {
            answer.outcome = Outcome::Refused;
            answer.reason = Utf8(e.Message);
        }
        return answer;
    }
};

SelectionReader::SelectionReader() : read_(std::make_shared<ReadShapes>()) {}

SelectionReader::~SelectionReader() {
    const std::lock_guard lock(channelMutex_);
    if (channel_) {
        channel_->close();
    }
}

Any SelectionReader::execute(const Sequence<css::beans::NamedValue>& arguments) {
    Reference<css::uno::XInterface> shapes;
    // Stays -1 if the argument is missing or of another type, and so ends in the exception below,
    // as a negative number does.
    sal_Int32 from = -1;
    sal_Int32 count = -1;
    for (const css::beans::NamedValue& argument : arguments) {
        if (argument.Name == "Shapes") {
            argument.Value >>= shapes;
        } else if (argument.Name == "From") {
            argument.Value >>= from;
        } else if (argument.Name == "Count") {
            argument.Value >>= count;
        } else if (argument.Name == "OpenChannel") {
            // Returns from inside the loop, as UndoStep does: arguments after either of them are
            // not looked at.
            return openChannel();
        } else if (argument.Name == "UndoStep") {
            Reference<css::container::XIndexContainer> step;
            if (!(argument.Value >>= step) || !step.is()) {
                throw css::lang::IllegalArgumentException("UndoStep is a Set's undo step", *this,
                                                          0);
            }
            const std::lock_guard lock(read_->mutex);
            // Takes the place of an earlier step; changes looked up from now on go to this one.
            read_->undoStep = step;
            return {};
        }
    }
    if (!shapes.is() || from < 0 || count < 0) {
        throw css::lang::IllegalArgumentException(
            "the arguments are Shapes, From and Count (not negative)", *this, 0);
    }
    return read(shapes, from, count);
}

Any SelectionReader::openChannel() {
    const std::lock_guard lock(channelMutex_);
    // A reader has one channel at a time: asking again closes the one before.
    if (channel_) {
        channel_->close();
    }
    // Weak, so that the channel does not keep the shapes alive after the reader has gone; a change
    // that still comes is answered with Unknown. The lock in the handler keeps them for the length
    // of one take.
    std::weak_ptr<ReadShapes> read = read_;
    channel_ = WriteChannel::Open([read](const writechannel::Change& change) {
        if (const std::shared_ptr<ReadShapes> shapes = read.lock()) {
            return shapes->take(change);
        }
        return writechannel::Answer{change.sequence, writechannel::Outcome::Unknown, {}};
    });
    if (!channel_) {
        throw css::uno::RuntimeException("no write channel could be opened", *this);
    }
    const writechannel::Token& token = channel_->token();
    const Sequence<sal_Int8> tokenBytes(reinterpret_cast<const sal_Int8*>(token.data()),
                                        sal_Int32(token.size()));
    // The answer is the channel's name and then its token, whose bytes keep their bits as UNO's
    // signed bytes.
    const Any parts[] = {Any(OUString::createFromAscii(channel_->name().c_str())), Any(tokenBytes)};
    return Any(Sequence<Any>(parts, 2));
}

Any SelectionReader::read(const Reference<css::uno::XInterface>& shapes, sal_Int32 from,
                          sal_Int32 count) {
    // One shape, a group too, is a selection of one.
    const Reference<css::drawing::XShape> one(shapes, UNO_QUERY);
    const Reference<css::container::XIndexAccess> many(shapes, UNO_QUERY);
    // Being a shape counts first, because a group has index access too. An object that is neither
    // counts as empty and gives an empty answer.
    const sal_Int32 size = one.is() ? 1 : many.is() ? many->getCount() : 0;
    std::vector<Any> answer;
    std::unordered_map<sal_Int32, std::vector<Properties>> read;
    // The difference is compared because from + count could overflow. Of 10 shapes, from 8 with
    // count 5 reads 8 and 9; a from beyond the end reads nothing.
    for (sal_Int32 index = from; index < size && index - from < count; ++index) {
        Reference<css::drawing::XShape> shape = one;
        if (!one.is()) {
            many->getByIndex(index) >>= shape;
        }
        if (!shape.is()) {
            // The void entry keeps the places in step: entry k of the answer is shape from + k.
            // The empty list makes a change to this shape Unknown.
            answer.emplace_back();
            read[index] = {};
            continue;
        }
        std::vector<Any> members;
        std::vector<Properties> kept;
        CollectMembers(shape, members, kept);
        answer.push_back(Any(Sequence<Any>(members.data(), sal_Int32(members.size()))));
        read[index] = std::move(kept);
    }
    // Taken only after the shapes have been read, so that changes on the channel need not wait for
    // the reading.
    const std::lock_guard lock(read_->mutex);
    // Ranges of one selection add up: after reads of 0 to 99 and 100 to 199, changes to all 200
    // find their shapes. Another selection clears them, since its indexes mean other shapes.
    if (read_->selection != shapes) {
        read_->selection = shapes;
        read_->members.clear();
    }
    for (auto& [index, members] : read) {
        // An index read again gets the members found last, so the numbers in the latest answer are
        // the ones that count.
        read_->members[index] = std::move(members);
    }
    return Any(Sequence<Any>(answer.data(), sal_Int32(answer.size())));
}

}  // namespace tintwick
