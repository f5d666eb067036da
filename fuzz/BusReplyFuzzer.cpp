// What the bus transport makes of what a peer sends: the contents of a v,
// the (b, v) arguments of Invoke, and replies of every type and shape. The
// input is a small program choosing D-Bus types and values (nested variants,
// structs, arrays, maps, paths of every form, long texts). Each value goes
// either straight to the decoding functions or first through a private
// connection, so that it arrives marshalled as from another program.
//
// Properties: nothing crashes; a value decodes exactly when it is one of the
// protocol's kinds, and then to what the peer sent; an accepted object path
// has the host's form; a peer's text in a reason is cut to its limit; a reply
// passes only with the expected type, sender and signature.
#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BusLoopback.h"
#include "FuzzSupport.h"
#include "bus/BusNames.h"
#include "bus/BusReply.h"
#include "bus/BusValue.h"

namespace {

using tintwick::BusArgument;
using tintwick::BusArgumentList;
using tintwick::BusValue;

constexpr int kMaxDepth = 6;
constexpr int kMaxElements = 4;
// A D-Bus signature holds at most 255 characters; libdbus hangs or crashes
// on a value marshalled here whose type is longer (no peer can send one).
// Every type the builder writes costs at least one character of this budget
// (a container the most any takes, up front), so that even the fields still
// open once it is spent leave every signature short enough.
constexpr int kTypeBudget = 100;
constexpr int kContainerCost = 5;

// The longest text of the transport's own in a reason, without the member's
// name and the peer's text.
constexpr std::size_t kOwnTextLength = 100;

tintwick::fuzz::BusLoopback* loopback = nullptr;

QString PathPrefix() {
    return QLatin1String(tintwick::bus::kObjectPathPrefix);
}

// The form of every path the host hands out: the prefix and a number.
bool IsHostPath(const QString& path) {
    if (!path.startsWith(PathPrefix()) || path.size() == PathPrefix().size()) {
        return false;
    }
    for (qsizetype i = PathPrefix().size(); i < path.size(); ++i) {
        if (path[i] < QLatin1Char('0') || path[i] > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool IsNameCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// What the peer's string is once it has crossed the bus: UTF-8 without NUL.
QString AfterTheBus(const QString& text) {
    return QString::fromUtf8(text.toUtf8().constData());
}

// Reads the input as a program that builds values.
class Builder {
  public:
    // `wire`: only values Qt can marshal, so that they can be sent.
    Builder(FuzzedDataProvider& in, bool wire) : in_(in), wire_(wire) {}

    QString shortText() { return QString::fromUtf8(in_.ConsumeRandomLengthString(64)); }

    // Sometimes far longer than the input, or just around the length at
    // which a peer's reason is cut.
    QString text() {
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return shortText();
            case 1: {
                const QString piece = QString::fromUtf8(in_.ConsumeRandomLengthString(4));
                return piece.repeated(in_.ConsumeIntegralInRange(0, 25000));
            }
            case 2:
                return QString(in_.ConsumeIntegralInRange(395, 405), QLatin1Char('r')) +
                       shortText();
            default:
                return {};
        }
    }

    QString pathText() {
        static const char* const kOdd[] = {
            "/",
            "/org/tintwick/Object",
            "/org/tintwick/Object/",
            "/org/tintwick/Object/1/2",
            "/org/tintwick/Object/1a",
            "/org/tintwick/Object/_7",
            "/org/tintwick/Object//3",
            "/org/tintwick/Class/C7A000001_8012_4257_B144_A4FA512BA689",
            "/org/freedesktop/DBus",
        };
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return PathPrefix() + QString::number(in_.ConsumeIntegral<std::uint64_t>());
            case 1:
                return PathPrefix() + shortText();
            case 2:
                return QLatin1String(in_.PickValueInArray(kOdd));
            default:
                return shortText();
        }
    }

    // Qt leaves an invalid path empty, and an empty one cannot be sent.
    // Inside a container it must always be one Qt can marshal: after a
    // refused value Qt leaks the container.
    QDBusObjectPath path(bool sendable) {
        const QDBusObjectPath path(pathText());
        if (sendable && path.path().isEmpty()) {
            return QDBusObjectPath(QStringLiteral("/"));
        }
        return path;
    }

    QDBusSignature signature(bool sendable) {
        static const char* const kSignatures[] = {"", "v", "(bv)", "a(bv)", "s", "o", "av"};
        const QDBusSignature signature(
            in_.ConsumeBool() ? QLatin1String(in_.PickValueInArray(kSignatures)) : shortText());
        if (sendable && signature.signature().isEmpty()) {
            return QDBusSignature(QStringLiteral("v"));
        }
        return signature;
    }

    double number() {
        if (in_.ConsumeBool()) {
            const std::uint64_t bits = in_.ConsumeIntegral<std::uint64_t>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;  // NaNs and infinities too
        }
        return in_.ConsumeIntegral<std::int32_t>() / 8.0;
    }

    // A bus error name; any text when it need not be sent.
    QString errorName() {
        static const char* const kNames[] = {
            tintwick::bus::kErrorFailed,
            tintwick::bus::kErrorHostGone,
            "org.freedesktop.DBus.Error.ServiceUnknown",
            "org.freedesktop.DBus.Error.NameHasNoOwner",
            "org.freedesktop.DBus.Error.Disconnected",
            "org.freedesktop.DBus.Error.NoServer",
            "org.freedesktop.DBus.Error.NoReply",
            "org.freedesktop.DBus.Error.Timeout",
            "org.freedesktop.DBus.Error.TimedOut",
            "org.freedesktop.DBus.Error.AccessDenied",
            "org.freedesktop.DBus.Error.UnknownMethod",
        };
        if (in_.ConsumeBool()) {
            return QLatin1String(in_.PickValueInArray(kNames));
        }
        QString name = shortText();
        if (wire_) {
            QString element;
            for (const QChar c : name) {
                if (IsNameCharacter(c)) {
                    element += c;
                }
            }
            name = QStringLiteral("org.tintwick.E") + element.left(200);
        }
        return name;
    }

    // Contents for a v, or one argument of a message.
    QVariant value(int depth) {
        enum Kind {
            kBool,
            kInt,
            kDouble,
            kText,
            kNothing,
            kByte,
            kInt16,
            kUInt16,
            kUInt32,
            kInt64,
            kUInt64,
            kPath,
            kSignature,
            kTexts,
            kBytes,
            // Containers from here on.
            kVariant,
            kContainer,
            kVariantList,
            kBusArgument,
            kBusArgumentList,
            // Not for the bus at all.
            kInvalid,
            kForeign,
        };
        int kind = in_.ConsumeIntegralInRange<int>(kBool, kForeign);
        if (depth >= kMaxDepth && kind >= kVariant) {
            kind = kInt;
        }
        const bool container = kind >= kTexts && kind < kInvalid;
        if (container && budget_ < kContainerCost) {
            kind = kInt;
        }
        budget_ -= container && kind != kInt ? kContainerCost : 1;
        // Qt cannot marshal these, and leaks a container that holds one.
        if ((wire_ || depth > 0) && kind >= kInvalid) {
            kind = kText;
        }
        switch (kind) {
            case kBool:
                return QVariant(in_.ConsumeBool());
            case kInt:
                return QVariant(in_.ConsumeIntegral<int>());
            case kDouble:
                return QVariant(number());
            case kText:
                return QVariant(text());
            case kNothing:
                return QVariant::fromValue(uchar(0));
            case kByte:
                return QVariant::fromValue(in_.ConsumeIntegral<uchar>());
            case kInt16:
                return QVariant::fromValue(in_.ConsumeIntegral<short>());
            case kUInt16:
                return QVariant::fromValue(in_.ConsumeIntegral<ushort>());
            case kUInt32:
                return QVariant::fromValue(in_.ConsumeIntegral<uint>());
            case kInt64:
                return QVariant::fromValue(in_.ConsumeIntegral<qlonglong>());
            case kUInt64:
                return QVariant::fromValue(in_.ConsumeIntegral<qulonglong>());
            case kPath:
                return QVariant::fromValue(path(wire_ || depth > 0));
            case kSignature:
                return QVariant::fromValue(signature(wire_ || depth > 0));
            case kTexts: {
                QStringList texts;
                for (int n = in_.ConsumeIntegralInRange(0, kMaxElements); n > 0; --n) {
                    texts.append(shortText());
                }
                return QVariant(texts);
            }
            case kBytes:
                return QVariant(QByteArray::fromStdString(in_.ConsumeRandomLengthString(16)));
            case kVariant:
                return QVariant::fromValue(QDBusVariant(value(depth + 1)));
            case kContainer: {
                QDBusArgument container;
                appendContainer(container, depth + 1);
                return QVariant::fromValue(container);
            }
            case kVariantList: {
                QVariantList list;
                for (int n = in_.ConsumeIntegralInRange(0, kMaxElements); n > 0; --n) {
                    list.append(value(depth + 1));
                }
                return QVariant(list);
            }
            case kBusArgument:
                return QVariant::fromValue(busArgument(depth + 1));
            case kBusArgumentList:
                return QVariant::fromValue(busArguments(depth + 1));
            case kInvalid:
                return QVariant();
            default:
                return QVariant(QPoint(1, 2));
        }
    }

    BusArgument busArgument(int depth) {
        BusArgument argument;
        argument.byReference = in_.ConsumeBool();
        argument.value = QDBusVariant(value(depth));
        return argument;
    }

    BusArgumentList busArguments(int depth) {
        BusArgumentList list;
        for (int n = in_.ConsumeIntegralInRange(0, kMaxElements); n > 0; --n) {
            list.append(busArgument(depth));
        }
        return list;
    }

    // One complete value inside a container.
    void append(QDBusArgument& out, int depth) {
        int choice = in_.ConsumeIntegralInRange(0, 9);
        if (choice >= 7 && (depth >= kMaxDepth || budget_ < kContainerCost)) {
            choice = 1;
        }
        budget_ -= choice >= 7 ? kContainerCost : 2;
        switch (choice) {
            case 0:
                out << in_.ConsumeBool();
                return;
            case 1:
                out << in_.ConsumeIntegral<int>();
                return;
            case 2:
                out << text();
                return;
            case 3:
                out << uchar(in_.ConsumeIntegralInRange(0, 2));
                return;
            case 4:
                out << in_.ConsumeIntegral<qlonglong>() << number();
                return;
            case 5:
                out << path(true);
                return;
            case 6:
                out << signature(true);
                return;
            case 7:
                out << QDBusVariant(value(depth + 1));
                return;
            default:
                appendContainer(out, depth + 1);
                return;
        }
    }

    // A struct, array or map of values from the input.
    void appendContainer(QDBusArgument& out, int depth) {
        const int elements = in_.ConsumeIntegralInRange(0, kMaxElements);
        switch (in_.ConsumeIntegralInRange(0, 5)) {
            case 0:
                // D-Bus has no empty struct.
                out.beginStructure();
                for (int i = 0; i <= elements; ++i) {
                    append(out, depth);
                }
                out.endStructure();
                return;
            case 1:
                out.beginArray(QMetaType::fromType<int>());
                for (int i = 0; i < elements; ++i) {
                    out << in_.ConsumeIntegral<int>();
                }
                out.endArray();
                return;
            case 2:
                out.beginArray(QMetaType::fromType<QDBusVariant>());
                for (int i = 0; i < elements; ++i) {
                    out << QDBusVariant(value(depth));
                }
                out.endArray();
                return;
            case 3:
                out << busArguments(depth);
                return;
            case 4:
                out << busArgument(depth);
                return;
            default:
                out.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
                for (int i = 0; i < elements; ++i) {
                    out.beginMapEntry();
                    out << shortText() << QDBusVariant(value(depth));
                    out.endMapEntry();
                }
                out.endMap();
                return;
        }
    }

  private:
    FuzzedDataProvider& in_;
    bool wire_;
    int budget_ = kTypeBudget;
};

// What decoding `sent` should give, once it has crossed the bus if `wire`.
std::optional<BusValue> Expected(const QVariant& sent, bool wire) {
    switch (sent.metaType().id()) {
        case QMetaType::Bool:
            return BusValue(sent.toBool());
        case QMetaType::Int:
            return BusValue(std::int32_t(sent.toInt()));
        case QMetaType::Double:
            return BusValue(sent.toDouble());
        case QMetaType::QString:
            return BusValue(
                (wire ? AfterTheBus(sent.toString()) : sent.toString()).toStdU16String());
        case QMetaType::UChar:
            if (sent.value<uchar>() == 0) {
                return BusValue(std::monostate{});
            }
            return std::nullopt;
        default:
            break;
    }
    if (sent.metaType() == QMetaType::fromType<QDBusObjectPath>() &&
        !sent.value<QDBusObjectPath>().path().isEmpty()) {
        return BusValue(sent.value<QDBusObjectPath>());
    }
    return std::nullopt;
}

bool Same(const std::optional<BusValue>& a, const std::optional<BusValue>& b) {
    if (a && b && std::holds_alternative<double>(*a) && std::holds_alternative<double>(*b) &&
        std::isnan(std::get<double>(*a)) && std::isnan(std::get<double>(*b))) {
        return true;
    }
    return a == b;
}

// Decodes what arrived; `sent` is what the peer put in, when known.
void CheckDecoded(const QVariant& contents, const QVariant* sent, bool wire) {
    const std::optional<BusValue> decoded = tintwick::DecodeBusValue(contents);
    if (sent) {
        FUZZ_CHECK(Same(decoded, Expected(*sent, wire)));
    }
    if (!decoded) {
        return;
    }
    FUZZ_CHECK(Same(tintwick::DecodeBusValue(tintwick::EncodeBusValue(*decoded)), decoded));
    if (const auto* path = std::get_if<QDBusObjectPath>(&*decoded)) {
        FUZZ_CHECK(!path->path().isEmpty());
        FUZZ_CHECK(!tintwick::IsBusObjectPath(path->path()) || IsHostPath(path->path()));
    }
}

// The text as one line: every control character and line separator a blank.
std::u16string OneLine(const QString& text) {
    std::u16string line = text.toStdU16String();
    for (char16_t& c : line) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            c = u' ';
        }
    }
    return line;
}

void CheckPeerReason(const QString& text) {
    const std::u16string reason = tintwick::PeerReason(text);
    const std::size_t limit = tintwick::kMaxPeerReasonLength;
    if (std::size_t(text.size()) <= limit) {
        FUZZ_CHECK(reason == OneLine(text));
        return;
    }
    FUZZ_CHECK(reason.size() <= limit + 3 && reason.ends_with(u"..."));
    const std::u16string kept = reason.substr(0, reason.size() - 3);
    FUZZ_CHECK(kept.size() + 1 >= limit);
    FUZZ_CHECK(OneLine(text).starts_with(kept));
    FUZZ_CHECK(kept.empty() || !QChar::isHighSurrogate(kept.back()));
}

tintwick::BusReplyCheck CheckReply(const QDBusMessage& reply, const QString& sender,
                                   const QString& signature, const QString& member) {
    using Kind = tintwick::BusReplyCheck::Kind;
    const tintwick::BusReplyCheck check = tintwick::CheckBusReply(reply, sender, signature, member);
    // Only the host's own failure may come without a reason; the message
    // shown then says that it gave none.
    const bool fromHost = reply.type() == QDBusMessage::ErrorMessage &&
                          (reply.errorName() == QLatin1String(tintwick::bus::kErrorFailed) ||
                           reply.errorName() == QLatin1String(tintwick::bus::kErrorHostGone));
    FUZZ_CHECK(check.kind != Kind::Ok || check.reason.empty());
    FUZZ_CHECK(check.kind == Kind::Ok || !check.reason.empty() || fromHost);
    FUZZ_CHECK(check.reason.size() <=
               tintwick::kMaxPeerReasonLength + 3 + kOwnTextLength + std::size_t(member.size()));
    if (check.kind == Kind::Ok) {
        FUZZ_CHECK(reply.type() == QDBusMessage::ReplyMessage);
        FUZZ_CHECK(reply.service() == sender && reply.signature() == signature);
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        CheckPeerReason(reply.errorMessage());
    }
    return check;
}

// Values, paths and texts that never cross the bus, and messages made here.
void Local(FuzzedDataProvider& in) {
    Builder build(in, false);
    for (int n = in.ConsumeIntegralInRange(1, 4); n > 0; --n) {
        const QVariant value = build.value(0);
        CheckDecoded(value, &value, false);
    }
    const QString path = build.pathText();
    FUZZ_CHECK(!tintwick::IsBusObjectPath(path) || IsHostPath(path));
    CheckPeerReason(build.text());

    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral(":1.7"), QStringLiteral("/org/tintwick/Object/1"),
        QLatin1String(tintwick::bus::kObjectInterface), QStringLiteral("Invoke"));
    QDBusMessage reply;
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            break;  // no message at all
        case 1:
            reply = call;
            break;
        case 2:
            reply = QDBusMessage::createSignal(QStringLiteral("/"), QStringLiteral("a.b"),
                                               QStringLiteral("c"));
            break;
        case 3: {
            QVariantList arguments;
            for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
                arguments.append(build.value(0));
            }
            reply = call.createReply(arguments);
            break;
        }
        default: {
            const QString name = build.errorName();
            reply = call.createErrorReply(name, build.text());
            break;
        }
    }
    // Messages made here have neither sender nor signature.
    const QString sender = in.ConsumeBool() ? QString() : build.shortText();
    const QString signature = in.ConsumeBool() ? QString() : build.shortText();
    CheckReply(reply, sender, signature, build.text());
}

struct Step {
    const char* member;
    const char* signature;
};

// The calls a client makes and the shape of reply each expects.
constexpr Step kSteps[] = {
    {"Invoke", "vav"}, {"Next", "bv"},           {"QueryInterface", "o"},
    {"NewEnum", "o"},  {"CurrentDocument", "o"}, {"ShapeCount", "i"},
    {"Ping", ""},      {"Diagnostics", "xx"},
};

QDBusMessage CallTo(const char* member) {
    return QDBusMessage::createMethodCall(QString(), QStringLiteral("/org/tintwick/Object/1"),
                                          QLatin1String(tintwick::bus::kObjectInterface),
                                          QLatin1String(member));
}

// A reply from the peer, decoded the way the client does once it passes.
void Reply(FuzzedDataProvider& in) {
    Builder build(in, true);
    const Step step = in.PickValueInArray(kSteps);
    // A peer-to-peer connection has no sender names; ":1.7" stands for the
    // drawing application when the reply must be refused for its sender.
    const QString sender = in.ConsumeBool() ? QString() : QStringLiteral(":1.7");

    QVariantList arguments;
    std::vector<QVariant> sentValues;  // the v's contents in reply order, when known
    QString errorName;
    QString errorText;
    const int shape = in.ConsumeIntegralInRange(0, 7);
    switch (shape) {
        case 0: {  // (v result, av byReference)
            sentValues.push_back(build.value(0));
            QVariantList byReference;
            for (int n = in.ConsumeIntegralInRange(0, kMaxElements); n > 0; --n) {
                byReference.append(build.value(1));
                sentValues.push_back(byReference.back());
            }
            arguments = {QVariant::fromValue(QDBusVariant(sentValues[0])), byReference};
            break;
        }
        case 1:  // (b more, v item)
            sentValues.push_back(build.value(0));
            arguments = {in.ConsumeBool(), QVariant::fromValue(QDBusVariant(sentValues[0]))};
            break;
        case 2:
            arguments = {QVariant::fromValue(build.path(true))};
            break;
        case 3:
            arguments = {in.ConsumeIntegral<int>()};
            break;
        case 4:
            break;
        case 5:
            for (int n = in.ConsumeIntegralInRange(0, kMaxElements); n > 0; --n) {
                arguments.append(build.value(0));
            }
            break;
        default:
            errorName = build.errorName();
            errorText = build.text();
            if (shape == 7) {
                for (int n = in.ConsumeIntegralInRange(0, 2); n > 0; --n) {
                    arguments.append(build.value(0));
                }
            }
            break;
    }
    const std::optional<QDBusMessage> received =
        loopback->exchange(CallTo(step.member), [&](const QDBusMessage& call) {
            if (errorName.isEmpty()) {
                return call.createReply(arguments);
            }
            QDBusMessage error = call.createErrorReply(errorName, errorText);
            if (shape == 7) {
                error.setArguments(arguments);
            }
            return error;
        });
    if (!received) {
        return;  // Qt would not send it; no peer can
    }
    const QString signature = QLatin1String(step.signature);
    const tintwick::BusReplyCheck check =
        CheckReply(*received, sender, signature, QLatin1String(step.member));
    if (check.kind != tintwick::BusReplyCheck::Kind::Ok) {
        return;
    }
    const QVariantList replied = received->arguments();
    const bool known = shape <= 1 && !sentValues.empty();
    if (signature == QLatin1String("vav")) {
        CheckDecoded(replied.value(0).value<QDBusVariant>().variant(),
                     known ? &sentValues[0] : nullptr, true);
        const QDBusArgument array = replied.value(1).value<QDBusArgument>();
        std::size_t next = 1;
        array.beginArray();
        while (!array.atEnd()) {
            QDBusVariant item;
            array >> item;
            CheckDecoded(item.variant(),
                         known && next < sentValues.size() ? &sentValues[next] : nullptr, true);
            ++next;
        }
        array.endArray();
        FUZZ_CHECK(!known || next == sentValues.size());
    } else if (signature == QLatin1String("bv")) {
        CheckDecoded(replied.value(1).value<QDBusVariant>().variant(),
                     known ? &sentValues[0] : nullptr, true);
    } else if (signature == QLatin1String("o")) {
        const QString path = replied.value(0).value<QDBusObjectPath>().path();
        FUZZ_CHECK(!tintwick::IsBusObjectPath(path) || IsHostPath(path));
        if (shape == 2) {
            FUZZ_CHECK(path == arguments[0].value<QDBusObjectPath>().path());
        }
    }
}

// An Invoke call as the host receives it, decoded the way the host does.
void Call(FuzzedDataProvider& in) {
    Builder build(in, true);
    const QString member = build.text();
    BusArgumentList sent;
    QDBusMessage call = CallTo("Invoke");
    const bool typed = in.ConsumeBool();
    if (typed) {
        sent = build.busArguments(0);
        call.setArguments({member, QVariant::fromValue(sent)});
    } else {
        QVariantList arguments;
        for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) {
            arguments.append(build.value(0));
        }
        call.setArguments(arguments);
    }
    bool decoded = false;
    const std::optional<QDBusMessage> replied =
        loopback->exchange(call, [&](const QDBusMessage& received) {
            if (received.signature() == QLatin1String("sa(bv)")) {
                BusArgumentList arguments;
                received.arguments().value(1).value<QDBusArgument>() >> arguments;
                if (typed) {
                    FUZZ_CHECK(received.arguments().value(0).toString() == AfterTheBus(member));
                    FUZZ_CHECK(arguments.size() == sent.size());
                }
                for (qsizetype i = 0; i < arguments.size(); ++i) {
                    const bool known = typed && i < sent.size();
                    if (known) {
                        FUZZ_CHECK(arguments[i].byReference == sent[i].byReference);
                    }
                    const QVariant sentValue = known ? sent[i].value.variant() : QVariant();
                    CheckDecoded(arguments[i].value.variant(), known ? &sentValue : nullptr, true);
                }
                decoded = true;
            }
            return received.createReply();
        });
    // The client's own way of sending arguments always arrives as Invoke's.
    FUZZ_CHECK(!typed || !replied || decoded);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Qt's own warnings (an invalid path, a value it will not marshal) are
    // expected here by the thousand.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static QCoreApplication app(*argc, *argv);
    tintwick::RegisterBusTypes();
    loopback = new tintwick::fuzz::BusLoopback();  // lives as long as the process
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            Local(in);
            break;
        case 1:
            Reply(in);
            break;
        default:
            Call(in);
            break;
    }
    return 0;
}
