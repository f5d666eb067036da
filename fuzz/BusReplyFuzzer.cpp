// What the transport makes of what the other end of a direct connection
// sends. The input is a small program; its first byte chooses the side:
//
// Replies: a real proxy of the client makes one host step (a typed call, a
// query, a by-name call with arguments by reference, an enumerator's Next)
// and the answering end, on a thread of its own, replies with a message the
// input builds: of the expected shape with odd values, of any other shape
// (nested variants, structs, arrays, maps, every basic type), or an error,
// sometimes naming a sender. Properties: nothing crashes; the step succeeds
// exactly when the reply is of the expected signature, names no sender,
// and every v in it holds one of the protocol's kinds and every object
// path the host's form; a refusal comes back as the peer's own reason, cut
// to its limit and on one line.
//
// Calls: the drawing host's server, serving the stand-in host on a direct
// connection, gets calls the input builds (any path, interface, member and
// arguments, with or without a reply expected) among proper ones. Properties:
// nothing crashes; every call that expects a reply gets one; one whose
// arguments spell a longer signature than D-Bus allows is refused by the
// client without harm to the connection; the server still serves
// afterwards; and when the client goes, every object it held is freed in
// the host.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BusLoopback.h"
#include "FuzzSupport.h"
#include "Scenarios.h"
#include "automation/HostIdentifiers.h"
#include "bus/client/BusEnumeratorProxy.h"
#include "bus/client/BusObjectProxy.h"
#include "bus/client/BusReleaseQueue.h"
#include "bus/client/BusReply.h"
#include "bus/protocol/BusNames.h"
#include "bus/protocol/BusValue.h"
#include "bus/server/BusHostServer.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"

namespace {

using namespace tintwick;

constexpr int kMaxDepth = 4;
constexpr int kMaxElements = 3;
constexpr int kTimeoutMs = 2000;
// The longest signature a D-Bus message may have.
constexpr std::size_t kMaxSignatureLength = 255;

const char* const kPaths[] = {
    "/org/tintwick/Object/1",  "/org/tintwick/Object/2",
    "/org/tintwick/Object/3",  "/org/tintwick/Object/77",
    "/org/tintwick/Object",    "/org/tintwick/Object/1/2",
    "/org/tintwick/Object/1a", "/org/tintwick",
    "/org/freedesktop/DBus",   "/",
};

const char* const kErrorNames[] = {
    bus::kErrorFailed,
    bus::kErrorHostGone,
    "org.freedesktop.DBus.Error.ServiceUnknown",
    "org.freedesktop.DBus.Error.Disconnected",
    "org.freedesktop.DBus.Error.NoReply",
    "org.freedesktop.DBus.Error.Timeout",
    "org.freedesktop.DBus.Error.AccessDenied",
    "org.freedesktop.DBus.Error.UnknownMethod",
    "org.example.Odd",
};

// Writes values of types the input picks into messages.
class Builder {
  public:
    explicit Builder(FuzzedDataProvider& in) : in_(in) {}

    // Text as any peer can send it: UTF-8 without NUL.
    std::string utf8(std::size_t length) {
        std::string text = QString::fromUtf8(in_.ConsumeRandomLengthString(length)).toStdString();
        std::erase(text, '\0');
        return text;
    }

    std::string text() {
        switch (in_.ConsumeIntegralInRange(0, 3)) {
            case 0:
                return utf8(64);
            case 1:
                return std::string(std::size_t(in_.ConsumeIntegralInRange(395, 405)), 'r') +
                       utf8(8);
            case 2:
                return std::string(std::size_t(in_.ConsumeIntegralInRange(0, 20000)), 'l');
            default:
                return "line\nbreak\tand\x7f";
        }
    }

    std::string path() {
        if (in_.ConsumeBool()) {
            return in_.PickValueInArray(kPaths);
        }
        return bus::kObjectPathPrefix + std::to_string(in_.ConsumeIntegral<std::uint32_t>());
    }

    // One complete type, a container at most kMaxDepth deep.
    std::string type(int depth) {
        static constexpr char kBasic[] = "ybnqiuxtdsog";
        const int pick = in_.ConsumeIntegralInRange(0, depth < kMaxDepth ? 15 : 11);
        if (pick < 12) {
            return std::string(1, kBasic[pick]);
        }
        switch (pick) {
            case 12:
                return "a" + type(depth + 1);
            case 13:
                return std::string("a{") + kBasic[in_.ConsumeIntegralInRange(0, 11)] +
                       type(depth + 1) + "}";
            case 14: {
                std::string fields = "(";
                for (int n = in_.ConsumeIntegralInRange(1, 3); n > 0; --n) {
                    fields += type(depth + 1);
                }
                return fields + ")";
            }
            default:
                return "v";
        }
    }

    // Appends a value of the complete type at `sig`, moving past it.
    bool value(BusMessage& m, const char*& sig, int depth) {
        const char t = *sig++;
        switch (t) {
            case 'y': {
                const std::uint8_t v = in_.ConsumeBool() ? 0 : in_.ConsumeIntegral<std::uint8_t>();
                return sd_bus_message_append_basic(m.get(), t, &v) >= 0;
            }
            case 'b':
                return m.addBool(in_.ConsumeBool());
            case 'n':
            case 'q': {
                const std::uint16_t v = in_.ConsumeIntegral<std::uint16_t>();
                return sd_bus_message_append_basic(m.get(), t, &v) >= 0;
            }
            case 'i':
            case 'u': {
                const std::uint32_t v = in_.ConsumeIntegral<std::uint32_t>();
                return sd_bus_message_append_basic(m.get(), t, &v) >= 0;
            }
            case 'x':
            case 't': {
                const std::uint64_t v = in_.ConsumeIntegral<std::uint64_t>();
                return sd_bus_message_append_basic(m.get(), t, &v) >= 0;
            }
            case 'd': {
                const std::uint64_t bits = in_.ConsumeIntegral<std::uint64_t>();
                double v;
                std::memcpy(&v, &bits, sizeof v);  // NaNs and infinities too
                return m.addDouble(v);
            }
            case 's':
                return m.addText(text());
            case 'o':
                return m.addPath(path());
            case 'g':
                return sd_bus_message_append_basic(m.get(), 'g', "a(bv)") >= 0;
            case 'v': {
                const std::string inner = depth < kMaxDepth ? type(depth + 1) : "i";
                const char* at = inner.c_str();
                return m.open('v', inner.c_str()) && value(m, at, depth + 1) && m.close();
            }
            case 'a': {
                const char* element = sig;
                const std::string elementType = skip(sig);
                const bool dict = elementType.front() == '{';
                if (!m.open('a', elementType.c_str())) {
                    return false;
                }
                for (int n = in_.ConsumeIntegralInRange(0, kMaxElements); n > 0; --n) {
                    const char* at = element;
                    if (dict) {
                        const std::string inside = elementType.substr(1, elementType.size() - 2);
                        const char* field = inside.c_str();
                        if (!m.open('e', inside.c_str()) || !value(m, field, depth + 1) ||
                            !value(m, field, depth + 1) || !m.close()) {
                            return false;
                        }
                    } else if (!value(m, at, depth + 1)) {
                        return false;
                    }
                }
                return m.close();
            }
            case '(': {
                const char* start = sig - 1;
                std::string whole = skipFrom(start);
                const std::string inside = whole.substr(1, whole.size() - 2);
                if (!m.open('r', inside.c_str())) {
                    return false;
                }
                const char* field = inside.c_str();
                while (*field) {
                    if (!value(m, field, depth + 1)) {
                        return false;
                    }
                }
                sig = start + whole.size();
                return m.close();
            }
            default:
                return false;
        }
    }

    // A v for the protocol: mostly of its kinds, sometimes not. `valid`
    // says whether a client must accept it.
    bool protocolVariant(BusMessage& m, bool& valid) {
        switch (in_.ConsumeIntegralInRange(0, 7)) {
            case 0: {
                const bool nothing = in_.ConsumeBool();
                const std::uint8_t y =
                    nothing ? 0 : in_.ConsumeIntegralInRange<std::uint8_t>(1, 255);
                valid = nothing;
                return m.open('v', "y") && sd_bus_message_append_basic(m.get(), 'y', &y) >= 0 &&
                       m.close();
            }
            case 1:
                valid = true;
                return m.open('v', "b") && m.addBool(in_.ConsumeBool()) && m.close();
            case 2:
                valid = true;
                return m.open('v', "i") && m.addInt(in_.ConsumeIntegral<std::int32_t>()) &&
                       m.close();
            case 3: {
                valid = true;
                const std::string s = text();
                return m.open('v', "s") && m.addText(s) && m.close();
            }
            case 4: {
                const std::string p = path();
                valid = IsBusObjectPath(p);
                return m.open('v', "o") && m.addPath(p) && m.close();
            }
            case 5:
                valid = true;
                return m.open('v', "d") && m.addDouble(in_.ConsumeFloatingPoint<double>()) &&
                       m.close();
            default: {
                // Of any other type: a single one of the protocol's kinds
                // is made one that is not.
                std::string inner = type(1);
                if (inner.size() == 1 && std::strchr("bidsoy", inner[0])) {
                    inner = "u";
                }
                valid = false;
                const char* at = inner.c_str();
                return m.open('v', inner.c_str()) && value(m, at, 1) && m.close();
            }
        }
    }

  private:
    // Moves past one complete type and gives it.
    static std::string skip(const char*& sig) {
        const char* start = sig;
        std::string whole = skipFrom(start);
        sig = start + whole.size();
        return whole;
    }
    static std::string skipFrom(const char* start) {
        const char* p = start;
        int open = 0;
        do {
            if (*p == '(' || *p == '{') {
                ++open;
            } else if (*p == ')' || *p == '}') {
                --open;
            }
            const bool array = *p == 'a';
            ++p;
            if (array && open == 0) {
                continue;
            }
        } while (open > 0 || p[-1] == 'a');
        return std::string(start, p);
    }

    FuzzedDataProvider& in_;
};

// --- replies ---------------------------------------------------------------------

struct Step {
    const char* member;
    const char* signature;
};

// What the answering end sent, for the properties.
struct Sent {
    bool built = false;
    bool isError = false;
    bool namesSender = false;
    std::string signature;
    std::vector<bool> valid;  // each v or object path at the top, in order
    int byReference = 0;      // v's in the av
    std::string errorName;
    std::string errorText;
    bool judged = true;
};

class Answerer {
  public:
    explicit Answerer(test::BusLoopback& loopback) : loopback_(loopback) {
        answer_ = [this](BusMessage& call) { return build(call); };
        loopback_.answerWith(&answer_);
        thread_ = std::thread([this] { run(); });
    }
    ~Answerer() {
        stop_ = true;
        thread_.join();
    }

    void arm(FuzzedDataProvider* in, Step step) {
        std::lock_guard<std::mutex> lock(mutex_);
        in_ = in;
        step_ = step;
        sent_ = Sent{};
    }
    Sent sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

  private:
    void run() {
        sd_bus* bus = loopback_.answeringEnd();
        while (!stop_) {
            const int r = sd_bus_process(bus, nullptr);
            if (r < 0) {
                return;
            }
            if (r == 0) {
                sd_bus_wait(bus, 20000);
            }
        }
    }

    BusMessage build(BusMessage& call) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!in_ || call.member() == "Release") {
            sd_bus_message* m = nullptr;
            sd_bus_message_new_method_return(call.get(), &m);
            return BusMessage(m);
        }
        FuzzedDataProvider& in = *in_;
        Builder builder(in);
        Sent sent;
        sd_bus_message* made = nullptr;
        const int kind = in.ConsumeIntegralInRange(0, 9);
        if (kind < 2) {
            const char* name = in.PickValueInArray(kErrorNames);
            const std::string text = builder.text();
            if (sd_bus_message_new_method_errorf(call.get(), &made, name, "%s", text.c_str()) < 0) {
                return BusMessage();
            }
            sent.isError = true;
            sent.errorName = name;
            sent.errorText = sd_bus_message_get_error(made)->message;
        } else if (sd_bus_message_new_method_return(call.get(), &made) < 0) {
            return BusMessage();
        }
        BusMessage reply(made);
        bool ok = true;
        if (kind >= 2 && kind < 8) {
            // The expected shape.
            for (const char* t = step_.signature; *t && ok; ++t) {
                if (*t == 'i') {
                    ok = reply.addInt(in.ConsumeIntegral<std::int32_t>());
                } else if (*t == 'b') {
                    ok = reply.addBool(in.ConsumeBool());
                } else if (*t == 'o') {
                    const std::string p = builder.path();
                    sent.valid.push_back(IsBusObjectPath(p));
                    ok = reply.addPath(p);
                } else if (*t == 'v') {
                    bool valid = false;
                    ok = builder.protocolVariant(reply, valid);
                    sent.valid.push_back(valid);
                } else if (*t == 'a') {
                    ++t;  // "av"
                    ok = reply.open('a', "v");
                    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0 && ok; --n) {
                        bool valid = false;
                        ok = builder.protocolVariant(reply, valid);
                        sent.valid.push_back(valid);
                        ++sent.byReference;
                    }
                    ok = ok && reply.close();
                }
            }
        } else if (kind >= 8) {
            // Any other shape.
            for (int n = in.ConsumeIntegralInRange(0, 3); n > 0 && ok; --n) {
                const std::string t = builder.type(0);
                const char* at = t.c_str();
                ok = builder.value(reply, at, 0);
            }
            // Of the expected signature only by chance: not judged then.
            sent.judged = false;
        }
        if (in.ConsumeIntegralInRange(0, 9) == 0) {
            sent.namesSender = sd_bus_message_set_sender(reply.get(), ":1.99") >= 0;
        }
        if (!ok) {
            return BusMessage();
        }
        sent.built = true;
        sent.signature = reply.signature();
        if (!sent.judged && sent.signature != step_.signature) {
            sent.judged = true;
            sent.valid.push_back(false);
        }
        sent_ = sent;
        return reply;
    }

    test::BusLoopback& loopback_;
    test::BusLoopback::Answer answer_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    FuzzedDataProvider* in_ = nullptr;
    Step step_{};
    Sent sent_;
};

test::BusLoopback* replies = nullptr;
Answerer* answerer = nullptr;

bool AllValid(const Sent& sent) {
    for (const bool v : sent.valid) {
        if (!v) {
            return false;
        }
    }
    return true;
}

void CheckReason(const Sent& sent, const HostFailure& failure) {
    const std::u16string& reason = failure.reason;
    const bool ownWords =
        sent.isError && !sent.namesSender &&
        (sent.errorName == bus::kErrorFailed || sent.errorName == bus::kErrorHostGone);
    // Empty only when the host gave no words (the message then says so).
    FUZZ_CHECK(!reason.empty() || (ownWords && sent.errorText.empty()));
    FUZZ_CHECK(reason.size() <= std::size_t(kMaxPeerReasonLength) + 200);
    for (const char16_t c : reason) {
        FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != 0x2028 && c != 0x2029);
    }
    if (ownWords) {
        FUZZ_CHECK(reason == PeerReason(QString::fromStdString(sent.errorText)));
    }
}

void FuzzReply(FuzzedDataProvider& in) {
    static const Step kSteps[] = {
        {"ModelCode", "i"},      {"ToRGB", ""},  {"CurrentDocument", "o"},
        {"QueryInterface", "o"}, {"Next", "bv"}, {"Invoke", "vav"},
    };
    const Step step = in.PickValueInArray(kSteps);
    const int byReference = in.ConsumeIntegralInRange(0, 2);
    auto peer = std::make_shared<const BusPeer>(replies->clientEnd(), std::string(), kTimeoutMs);
    auto proxy = std::make_shared<BusObjectProxy>(peer, "/org/tintwick/Object/1");
    BusEnumeratorProxy enumerator(peer, "/org/tintwick/Object/2");
    answerer->arm(&in, step);

    bool ok = false;
    std::optional<HostFailure> failure;
    const auto take = [&](const auto& result) {
        ok = result.ok();
        if (!ok) {
            failure = result.failure();
        }
    };
    const std::string_view member = step.member;
    if (member == "ModelCode") {
        take(proxy->ModelCode());
    } else if (member == "ToRGB") {
        take(proxy->ToRGB());
    } else if (member == "CurrentDocument") {
        take(proxy->CurrentDocument());
    } else if (member == "QueryInterface") {
        take(proxy->queryInterface(kColorInterface));
    } else if (member == "Next") {
        take(enumerator.Next());
    } else {
        std::vector<Argument> arguments;
        for (int i = 0; i < 3; ++i) {
            arguments.push_back(Argument{Variant(std::int32_t(i)), i < byReference});
        }
        const std::vector<Argument> before = arguments;
        take(proxy->invoke(u"CopyAssign", arguments));
        if (!ok) {
            // A reply that is not taken leaves the arguments as they were.
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                FUZZ_CHECK(arguments[i].value == before[i].value);
            }
        }
    }
    const Sent sent = answerer->sent();
    answerer->arm(nullptr, step);
    proxy.reset();
    // The releases go out as they would between two clicks.
    QCoreApplication::processEvents();
    if (!sent.built) {
        FUZZ_CHECK(!ok);
        return;
    }
    const bool expected = !sent.isError && !sent.namesSender && sent.signature == step.signature &&
                          AllValid(sent) && (member != "Invoke" || sent.byReference == byReference);
    if (sent.judged) {
        if (ok != expected) {
            std::fprintf(stderr, "step %s ok %d error %d sender %d signature '%s' valid",
                         step.member, ok, sent.isError, sent.namesSender, sent.signature.c_str());
            for (const bool v : sent.valid) {
                std::fprintf(stderr, " %d", v);
            }
            std::fprintf(stderr, " byref %d/%d reason %s\n", sent.byReference, byReference,
                         failure ? ToUtf8(failure->reason).c_str() : "");
        }
        FUZZ_CHECK(ok == expected);
    }
    if (failure) {
        CheckReason(sent, *failure);
    }
}

// --- calls ---------------------------------------------------------------------------

// Runs the event loop until `done` or a time that no proper answer needs.
template <class Done>
bool PumpUntil(BusConnection* client, Done&& done) {
    for (int round = 0; round < 2000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (client) {
            client->drain();
        }
        if (done()) {
            return true;
        }
        if (round > 50 && client) {
            sd_bus_wait(client->get(), 1000);
        }
    }
    return false;
}

// Sends a call and waits for its answer while the server runs.
BusMessage Exchange(BusConnection& client, const BusMessage& call) {
    BusReplyCatcher answered;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_async(client.get(), &slot, call.get(), &BusReplyCatcher::Catch, &answered,
                          std::uint64_t(kTimeoutMs) * 1000) < 0) {
        return BusMessage();
    }
    PumpUntil(&client, [&] { return answered.reply != nullptr; });
    sd_bus_slot_unref(slot);
    return BusMessage(answered.reply);
}

void FuzzCalls(FuzzedDataProvider& in) {
    auto host = std::make_shared<DrawingHost>();
    test::BuildScenario(*host, "three-models");
    auto server =
        std::make_unique<BusHostServer>(std::make_shared<StandInClassFactory>(host),
                                        [host] { return std::int64_t(host->liveObjectCount()); });
    int fds[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) == 0);
    server->serve(fds[0]);
    sd_bus* raw = nullptr;
    FUZZ_CHECK(sd_bus_new(&raw) >= 0 && sd_bus_set_fd(raw, fds[1], fds[1]) >= 0 &&
               sd_bus_start(raw) >= 0);
    auto connection = std::make_unique<BusConnection>(raw, true);
    BusConnection& client = *connection;

    const std::string applicationPath = BusClassPath(kApplicationClass);
    const std::string colourPath = BusClassPath(kColorClass);
    const auto create = [&](const std::string& classPath, const Guid& interfaceId) {
        BusMessage call =
            client.newCall({}, classPath.c_str(), bus::kFactoryInterface, "CreateInstance");
        call.addText(ToUtf8(GuidText(interfaceId)));
        BusMessage reply = Exchange(client, call);
        FUZZ_CHECK(reply.isReturn() && reply.signature() == "o");
    };
    // Objects for the calls to find: the application, a colour, more.
    create(applicationPath, kApplicationInterface);
    create(colourPath, kColorInterface);

    static const char* const kInterfaces[] = {
        bus::kObjectInterface,
        bus::kFactoryInterface,
        bus::kHostInterface,
        "org.example.Shell",
    };
    static const char* const kMembers[] = {
        "CreateInstance", "QueryInterface", "Invoke",    "NewEnum",         "Next",
        "Release",        "StartSwitch",    "Ping",      "CurrentDocument", "SelectedShapes",
        "SelectionShape", "ShapeCount",     "ShapeFill", "FillColor",       "SetRGB",
        "CopyFrom",       "ToCMYK",         "ModelCode", "Diagnostics",     "DirectAddress",
    };
    static const Guid kTyped[] = {
        kApplicationInterface, kDocumentInterface, kShapeCollectionInterface,
        kShapeInterface,       kFillInterface,     kOutlineInterface,
        kColorInterface};
    Builder builder(in);
    for (int n = in.ConsumeIntegralInRange(1, 12); n > 0 && in.remaining_bytes() > 0; --n) {
        std::string path =
            in.ConsumeBool() ? builder.path() : (in.ConsumeBool() ? applicationPath : colourPath);
        std::string interface = in.ConsumeBool() ? BusInterfaceName(in.PickValueInArray(kTyped))
                                                 : in.PickValueInArray(kInterfaces);
        BusMessage call =
            client.newCall({}, path.c_str(), interface.c_str(), in.PickValueInArray(kMembers));
        if (!call) {
            continue;
        }
        // Arguments of the protocol's shapes, or of any other.
        bool built = true;
        switch (in.ConsumeIntegralInRange(0, 4)) {
            case 0:
                built = call.addText(ToUtf8(GuidText(in.PickValueInArray(kTyped))));
                break;
            case 1: {
                built = call.addText("CopyAssign") && call.open('a', "(bv)");
                for (int k = in.ConsumeIntegralInRange(0, 3); k > 0 && built; --k) {
                    bool valid = false;
                    built = call.open('r', "bv") && call.addBool(in.ConsumeBool()) &&
                            builder.protocolVariant(call, valid) && call.close();
                }
                built = built && call.close();
                break;
            }
            case 2:
                built = call.addPath(builder.path());
                break;
            default:
                for (int k = in.ConsumeIntegralInRange(0, 3); k > 0 && built; --k) {
                    const std::string t = builder.type(0);
                    const char* at = t.c_str();
                    built = builder.value(call, at, 0);
                }
                break;
        }
        if (!built) {
            continue;
        }
        const bool expectReply = in.ConsumeIntegralInRange(0, 7) != 0;
        if (call.signature().size() > kMaxSignatureLength) {
            // Arguments whose types together spell more than a message
            // can carry: the client refuses to send them, and its
            // connection stays as it was.
            FUZZ_CHECK(!client.send(call));
            FUZZ_CHECK(client.isOpen());
            continue;
        }
        if (call.signature().size() == kMaxSignatureLength) {
            // The longest signature a message may carry is sent, but the
            // bus library's reader takes one character less and drops the
            // message unread: the server cannot answer what it never sees.
            // It goes on serving (checked after the calls).
            sd_bus_message_set_expect_reply(call.get(), 0);
            FUZZ_CHECK(client.send(call));
            continue;
        }
        if (!expectReply) {
            sd_bus_message_set_expect_reply(call.get(), 0);
            FUZZ_CHECK(client.send(call));
            continue;
        }
        const BusMessage reply = Exchange(client, call);
        // Every call gets its answer, from the server itself.
        FUZZ_CHECK(reply.isReturn() ||
                   (reply.isError() && reply.errorName() != "org.freedesktop.DBus.Error.NoReply"));
    }
    // The server still serves.
    create(colourPath, kColorInterface);
    // And the client's going frees everything it held.
    connection.reset();
    PumpUntil(nullptr, [&] { return server->exportedObjectCount() == 0; });
    FUZZ_CHECK(server->exportedObjectCount() == 0);
    server.reset();
    FUZZ_CHECK(host->liveObjectCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    replies = new test::BusLoopback();
    answerer = new Answerer(*replies);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const bool reply = in.ConsumeBool();
    if (reply) {
        FuzzReply(in);
    } else {
        FuzzCalls(in);
    }
    return 0;
}
