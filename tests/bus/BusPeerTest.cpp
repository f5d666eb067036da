// What a client does with a peer that answers badly, and what the host does
// with calls it must not accept.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <random>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "bus/client/BusClassFactory.h"
#include "bus/client/BusObjectProxy.h"
#include "bus/client/BusReply.h"
#include "bus/protocol/BusValue.h"
#include "exchange/ColorExchange.h"
#include "standin/StandInObjects.h"
#include "text/StrictInteger.h"

namespace tintwick::test {
namespace {

using Boxes = std::array<std::u16string, 3>;
// The same values that show(10, 20, 30) puts into the editor, as the texts of its boxes. A failed
// exchange must leave exactly these.
const Boxes kStartBoxes{u"10", u"20", u"30"};

struct ModeCase {
    const char* mode;
    std::u16string reason;  // empty: checked separately
};

// Runs each kind of bad answer over both routes, since a reply has to be judged the same way
// whether it came through the bus or straight from the peer.
TEST(BusFakePeerTest, MalformedOrRefusedRepliesFailTheStepWithAPlainReason) {
    const ModeCase cases[] = {
        {"wrong-type", u"the drawing application gave a malformed reply to \"CreateInstance\"."},
        {"bad-path", u"the drawing application gave a malformed reply to \"CreateInstance\"."},
        {"refuse",
         u"the drawing application refused \"CreateInstance\" "
         u"(org.freedesktop.DBus.Error.UnknownMethod)."},
        {"long-reason", u""},
    };
    for (const ModeCase& c : cases) {
        for (const char* path : {"bus", "direct"}) {
            SCOPED_TRACE(std::string(c.mode) + " " + path);
            TestHostProcess peer;
            // The peer is a program of its own in place of the host, told by its arguments how to
            // answer and over which route.
            ASSERT_TRUE(peer.start({QString::fromLatin1(c.mode), QString::fromLatin1(path)},
                                   TINTWICK_BUS_FAKE_PEER));
            BusClassFactory factory;
            FakeExchangeEditor editor;
            editor.show(10, 20, 30);
            ColorExchange exchange(factory, editor);
            const ExchangeStatus status = exchange.ExchangeColor(kFill, kGet);
            // Has to stop here on success, because the lines below read the failure.
            ASSERT_FALSE(status.ok());
            // A peer that answers badly is still there, so the failure must not be reported as a
            // host that went away.
            EXPECT_FALSE(status.failure().hostGone);
            // The bad answer comes at the first step, before any colour is known.
            EXPECT_EQ(status.failure().step.operation, u"CreateObject");
            if (!c.reason.empty()) {
                EXPECT_EQ(status.failure().reason, c.reason);
            } else {
                // The overlong text of the peer is cut to the limit and the dots are added after
                // it, so the whole is three characters longer than the limit.
                EXPECT_EQ(status.failure().reason,
                          std::u16string(kMaxPeerReasonLength, u'x') + u"...");
            }
            // Makes sure the intended route was used. A silent fall back to the bus would
            // otherwise let the direct case pass without testing it.
            EXPECT_EQ(factory.lastDirect(), std::string_view(path) == "direct");
            // The failure must leave no partial result in the boxes.
            EXPECT_EQ(editor.view.components, kStartBoxes);
        }
    }
}

// The boxes as the editor keeps them: whole numbers 0 to 255, and in RGB
// mode the hex box showing the same colour.
void ExpectCanonicalEditor(const FakeExchangeEditor& editor) {
    // Filled from the boxes and then used to work out the hex text, so the two views are checked
    // against each other and not against a fixed colour.
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<std::int32_t> v = StrictInteger(editor.view.components[i]);
        // These assertions leave this function alone; the calling loop goes on with its next
        // round.
        ASSERT_TRUE(v.has_value()) << Narrow(editor.view.components[i]);
        ASSERT_GE(*v, 0);
        ASSERT_LE(*v, 255);
        rgb[i] = *v;
    }
    // Six digits and the closing NUL fit, because every part was just checked to be at most 255
    // and so takes two digits. The boxes 10, 20, 30 give "0A141E".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(Narrow(editor.view.hex), hex);
}

// The peer gets the seed as part of its mode and the trace names it, so a failing run can be told
// apart and started again by its number.
TEST(BusFakePeerTest, RandomRepliesNeverCrashHangOrWriteAnythingButAColour) {
    constexpr int kSeeds = 60;
    int succeeded = 0;
    int failed = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        // Half of the peers answer over a direct connection.
        const bool direct = seed % 2 == 0;
        SCOPED_TRACE(std::to_string(seed) + (direct ? " direct" : " bus"));
        TestHostProcess peer;
        ASSERT_TRUE(peer.start({QStringLiteral("random:%1").arg(seed),
                                direct ? QStringLiteral("direct") : QStringLiteral("bus")},
                               TINTWICK_BUS_FAKE_PEER));
        BusClassFactory factory(300);
        FakeExchangeEditor editor;
        editor.show(10, 20, 30);
        ColorExchange exchange(factory, editor);
        for (int round = 0; round < 8; ++round) {
            // The rounds go through fill get, outline get, fill set and outline set, then the same
            // four again.
            const bool isFill = round % 2 == 0;
            const bool isSet = round % 4 >= 2;
            const HostStatus status = exchange.ExchangeColor(isFill, isSet);
            (status.ok() ? succeeded : failed) += 1;
            // Whatever the peer sent, a failure needs a text to show, and that text has to stay
            // bounded. The limit for the peer's own words is exceeded by at most 200 characters.
            if (!status) {
                EXPECT_FALSE(status.failure().reason.empty());
                EXPECT_LE(status.failure().reason.size(), std::size_t(kMaxPeerReasonLength + 200));
            }
            // Checked after failed rounds too: an exchange that breaks off midway must not leave a
            // box out of range or the hex text out of step.
            ExpectCanonicalEditor(editor);
        }
    }
    // Both outcomes were reached, so the replies went past the first step.
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeeded + failed, kSeeds);
}

// Sets two clients against one host: the test's own factories, and a second bus connection that
// sends raw calls without the client classes and their checks.
class BusHostGuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Qt can put these types into a message only after they are registered, so this comes
        // before any call that carries an argument list.
        qDBusRegisterMetaType<BusArgument>();
        qDBusRegisterMetaType<BusArgumentList>();
        ASSERT_TRUE(host.start({QStringLiteral("--scenario"), QStringLiteral("one")}));
        // A connection under its own name gets its own unique name on the bus. That is what makes
        // the host see a different caller although both live in this process.
        other = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("other-client"));
        ASSERT_TRUE(other.isConnected());
    }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("other-client")); }

    // A raw call of the other client on the host.
    QDBusMessage raw(const QString& path, const QString& interface, const QString& member,
                     const QVariantList& arguments = {}) {
        return CallHost(path, interface, member, arguments, other);
    }

    // An object made for the other client, by a raw call of its own.
    QString rawCreate(const Guid& classId, const Guid& interfaceId) {
        // The interface identifier travels as text, and the reply must be a single object path.
        // After a failure the path is empty, which the callers check before using it.
        const QDBusMessage reply =
            raw(Q(BusClassPath(classId)), QLatin1String(bus::kFactoryInterface),
                QStringLiteral("CreateInstance"), {Q(ToUtf8(GuidText(interfaceId)))});
        EXPECT_EQ(reply.signature(), QStringLiteral("o"));
        return reply.arguments().value(0).value<QDBusObjectPath>().path();
    }

    // Goes through the client classes, unlike rawCreate. Gives null when the creation fails or the
    // object is not a bus proxy, so callers assert on the result.
    std::shared_ptr<BusObjectProxy> create(BusClassFactory& factory, const Guid& classId,
                                           const Guid& interfaceId) {
        HostResult<ObjectRef> made = factory.createInstance(classId, interfaceId);
        EXPECT_TRUE(made.ok());
        return made ? std::dynamic_pointer_cast<BusObjectProxy>(made.value()) : nullptr;
    }

    TestHostProcess host;
    // The class has no default constructor. An unnamed connection is not connected and holds the
    // place until SetUp assigns the real one.
    QDBusConnection other{QString()};
};

TEST_F(BusHostGuardTest, CallsTheHostMustNotAcceptAreRefused) {
    BusClassFactory mine;
    const auto colour = create(mine, kColorClass, kColorInterface);
    ASSERT_TRUE(colour);
    // The other client needs a live object of its own, so that the later rows are refused for what
    // they ask and not for a missing target.
    const QString theirApplication = rawCreate(kApplicationClass, kApplicationInterface);
    ASSERT_FALSE(theirApplication.isEmpty());
    const QString object = QLatin1String(bus::kObjectInterface);
    const QString colourInterface = Q(BusInterfaceName(kColorInterface));
    const QString factory = QLatin1String(bus::kFactoryInterface);
    // The first client's path, which the other client will present as an argument: knowing a path
    // must not be enough to use the object.
    const QVariant myPath = QVariant::fromValue(QDBusObjectPath(Q(colour->path())));

    // The replies are stored in the rows, so all the calls are made, in order, while the array is
    // built. The loop below only judges them.
    struct Row {
        const char* what;
        QDBusMessage reply;
        const char* error;
    };
    // The error tells the cases apart. An object of another client gives AccessDenied, a path that
    // leads to no object UnknownObject, and a bad identifier InvalidArgs. Arguments of the wrong
    // type count as UnknownMethod, as an unknown interface does, while a known interface the
    // object lacks gives the host's own failure.
    const Row rows[] = {
        {"another client's object", raw(Q(colour->path()), colourInterface, "ModelCode"),
         "org.freedesktop.DBus.Error.AccessDenied"},
        {"a path never handed out", raw("/org/tintwick/Object/999999", object, "Release"),
         "org.freedesktop.DBus.Error.UnknownObject"},
        {"a path outside the objects", raw("/org/tintwick/Elsewhere", object, "Release"),
         "org.freedesktop.DBus.Error.UnknownObject"},
        {"not an interface id",
         raw(Q(BusClassPath(kApplicationClass)), factory, "CreateInstance",
             {QStringLiteral("rm -rf")}),
         "org.freedesktop.DBus.Error.InvalidArgs"},
        {"wrong arguments",
         raw(theirApplication, Q(BusInterfaceName(kApplicationInterface)), "StartSwitch",
             {QStringLiteral("yes")}),
         "org.freedesktop.DBus.Error.UnknownMethod"},
        {"an interface the object lacks", raw(theirApplication, colourInterface, "ToRGB"),
         bus::kErrorFailed},
        {"another client's object as argument",
         raw(theirApplication, object, "Invoke",
             {QStringLiteral("CopyAssign"),
              QVariant::fromValue(BusArgumentList{{true, QDBusVariant(myPath)}})}),
         bus::kErrorFailed},
        {"an unknown interface", raw(theirApplication, "org.example.Shell", "Run"),
         "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.reply.type(), QDBusMessage::ErrorMessage);
        // The type alone would not do, since a timeout or a lost host is an error message too.
        EXPECT_EQ(row.reply.errorName(), QLatin1String(row.error))
            << qPrintable(row.reply.errorMessage());
    }
    // The owner still uses its object.
    EXPECT_TRUE(colour->ModelCode().ok());
}

TEST_F(BusHostGuardTest, OnlyObjectsOfTheSameHostArePassedToIt) {
    BusClassFactory factory;
    const auto colour = create(factory, kColorClass, kColorInterface);
    ASSERT_TRUE(colour);
    // A colour of another (in-process) host, and a colour from another client.
    auto local = std::make_shared<DrawingHost>();
    auto foreign = std::dynamic_pointer_cast<ColorInterface>(MakeStandInColor(local));
    ASSERT_TRUE(foreign);
    BusClassFactory theirs;
    const auto theirColour = create(theirs, kColorClass, kColorInterface);
    ASSERT_TRUE(theirColour);
    // Both sources implement the colour interface, so the types allow the copy and it has to be
    // turned down at run time. The first lives in this process; the second is in the same host but
    // was made through another factory.
    for (ColorInterface* source : {static_cast<ColorInterface*>(foreign.get()),
                                   static_cast<ColorInterface*>(theirColour.get())}) {
        const HostStatus copied = colour->CopyFrom(*source);
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.failure().reason,
                  u"the object does not belong to this drawing application.");
    }
    // The same foreign colour by the late-bound route, as a by-reference argument, so that the
    // typed method is not the one place where ownership is checked.
    Argument argument{Variant(ObjectRef(MakeStandInColor(local))), true};
    const HostResult<Variant> invoked = colour->invoke(u"CopyAssign", {&argument, 1});
    ASSERT_FALSE(invoked.ok());
    EXPECT_EQ(invoked.failure().reason, u"the object does not belong to this drawing application.");

    // The same host's own colour is accepted, by either route.
    const auto second = create(factory, kColorClass, kColorInterface);
    // Shows that the refusals above depend on whose object it is, and that copying between two
    // colours of one factory works.
    EXPECT_TRUE(colour->CopyFrom(*second).ok());
    Argument own{Variant(ObjectRef(second)), true};
    EXPECT_TRUE(colour->invoke(u"CopyAssign", {&own, 1}).ok());
    // A by-reference argument can be written back by the call, and must still hold an object
    // afterwards.
    EXPECT_TRUE(ObjectIn(own.value));
}

TEST_F(BusHostGuardTest, RandomCallsFromAnotherClientNeverBringTheHostDown) {
    // A client using the host the proper way the whole time.
    BusClassFactory factory;
    FakeExchangeEditor editor;
    editor.show(10, 20, 30);
    ColorExchange exchange(factory, editor);
    // Proves that the exchange works before the random calls begin, so that a failure at the end
    // can be put down to them.
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kGet).ok());

    const QString theirApplication = rawCreate(kApplicationClass, kApplicationInterface);
    const QString theirColour = rawCreate(kColorClass, kColorInterface);
    ASSERT_FALSE(theirApplication.isEmpty() || theirColour.isEmpty());
    const auto mine = create(factory, kColorClass, kColorInterface);
    ASSERT_TRUE(mine);

    // Mixes the other client's live objects, an object it does not own, the fixed nodes and paths
    // that may lead nowhere, so the calls get past the path lookup often enough.
    const QStringList paths = {theirApplication,
                               theirColour,
                               Q(mine->path()),
                               QLatin1String(bus::kRootPath),
                               Q(BusClassPath(kApplicationClass)),
                               Q(BusClassPath(kColorClass)),
                               QStringLiteral("/org/tintwick/Object/1"),
                               QStringLiteral("/")};
    QStringList interfaces = {
        QLatin1String(bus::kObjectInterface), QLatin1String(bus::kFactoryInterface),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("org.example.Shell")};
    for (const Guid& id : {kApplicationInterface, kDocumentInterface, kShapeCollectionInterface,
                           kShapeInterface, kFillInterface, kOutlineInterface, kColorInterface}) {
        interfaces.append(Q(BusInterfaceName(id)));
    }
    // Every member can meet every interface and path, so many calls name a real method in the
    // wrong place.
    const QStringList members = {
        "CreateInstance", "QueryInterface", "Invoke",      "NewEnum",
        "Next",           "Release",        "StartSwitch", "CurrentDocument",
        "SelectedShapes", "ShapeCount",     "ShapeFill",   "FillColor",
        "SetRGB",         "CopyFrom",       "ToCMYK",      "Ping",
        "Diagnostics",    "Introspect",     "Exec"};
    const QVariant theirPath = QVariant::fromValue(QDBusObjectPath(theirColour));
    const QVariant myPath = QVariant::fromValue(QDBusObjectPath(Q(mine->path())));
    // Some sets fit a real method and others miss in type, count or range, such as 256 and 70000
    // for a colour part that ends at 255. Paths of both clients appear bare, in a list and inside
    // an argument list.
    const QList<QVariantList> argumentSets = {
        {},
        {QStringLiteral("{398C0009-8583-4382-B9A1-4BDF347594AC}")},
        {QStringLiteral("$(reboot)")},
        {true},
        {1, 2, 3},
        {-1, 256, 70000},
        {theirPath},
        {myPath},
        {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(Q(mine->path()))})},
        {QStringLiteral("CopyAssign"),
         QVariant::fromValue(BusArgumentList{{true, QDBusVariant(theirPath)}})},
        {QStringLiteral("CopyAssign"),
         QVariant::fromValue(BusArgumentList{{true, QDBusVariant(myPath)}})},
        {QStringLiteral("Fill"), QVariant::fromValue(BusArgumentList{
                                     {false, QDBusVariant(QVariant::fromValue(QList<int>{1}))}})},
        {QString(5000, QLatin1Char('m')), QVariant::fromValue(BusArgumentList{})},
    };
    // A fixed seed makes runs of the same build draw the same calls, so a failure can be repeated.
    std::mt19937 random(7);
    // Both ends of the distribution are included, hence the size less one. The list must not be
    // empty, or the range would be reversed.
    const auto pick = [&random](auto size) {
        return int(std::uniform_int_distribution<int>(0, int(size) - 1)(random));
    };
    for (int i = 0; i < 3000; ++i) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Q(BusServiceName(kApplicationClass)), paths[pick(paths.size())],
            interfaces[pick(interfaces.size())], members[pick(members.size())]);
        call.setArguments(argumentSets[pick(argumentSets.size())]);
        // Waits for the answer, at most two seconds, so the calls reach the host one at a time.
        // The reply is dropped because most combinations are expected to be refused.
        other.call(call, QDBus::Block, 2000);
    }
    // The host still serves, and what the other client did never touched
    // this client's objects.
    EXPECT_TRUE(mine->ModelCode().ok());
    // The exchange from before the random calls goes on with the same factory, now writing, and
    // then reads the outline, so both directions are tried again.
    EXPECT_TRUE(exchange.ExchangeColor(kFill, kSet).ok());
    EXPECT_TRUE(exchange.ExchangeColor(kOutline, kGet).ok());
}

}  // namespace
}  // namespace tintwick::test
