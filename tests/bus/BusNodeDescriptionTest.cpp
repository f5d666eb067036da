// What a running host tells of itself through the standard introspection,
// over the session bus, over its direct connection and to the system's own
// bus tools.
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <map>
#include <set>
#include <string>

#include "BusTestSupport.h"
#include "automation/HostOperations.h"
#include "bus/protocol/BusNodeDescription.h"

namespace tintwick::test {
namespace {

// A method as introspection lists it: the signatures of its arguments and
// of its reply.
struct Listed {
    // Types are joined in document order with no separator, so an argument "s" followed by "a(bv)"
    // reads "sa(bv)". An empty text means no arguments, or no reply value.
    std::string in;
    std::string out;
    friend bool operator==(const Listed&, const Listed&) = default;
};
// Interface -> method -> signatures.
using Node = std::map<std::string, std::map<std::string, Listed>>;

// Goes through the XML once, start tag by start tag. The last interface and method names seen are
// kept, so that an argument, which carries neither name, is filed under the method it is nested
// in.
Node Parse(const QString& xml) {
    Node node;
    QXmlStreamReader reader(xml);
    std::string interface;
    std::string method;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        // Reads from the tag the reader stands on now, so it has to be called before the next
        // readNext(). A missing attribute gives an empty text.
        const auto attribute = [&](const char* name) {
            return reader.attributes().value(QLatin1String(name)).toString().toStdString();
        };
        if (reader.name() == QLatin1String("interface")) {
            interface = attribute("name");
            // The bare subscript creates the entry, so an interface without methods is still
            // listed.
            node[interface];
        } else if (reader.name() == QLatin1String("method")) {
            method = attribute("name");
            // Creates the entry here too: a method without arguments gets no later tag, and must
            // still compare equal to a pair of empty signatures.
            node[interface][method];
        } else if (reader.name() == QLatin1String("arg")) {
            // An argument without a direction counts as an input, which is the default
            // introspection gives for methods.
            Listed& listed = node[interface][method];
            (attribute("direction") == "out" ? listed.out : listed.in) += attribute("type");
        }
    }
    // The loop also ends on malformed XML, because atEnd() is true after an error. Without this
    // check a truncated text would pass as a shorter node.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return node;
}

// The defaults ask the host by its bus name. A direct connection has no bus names, so its caller
// passes an empty name along with the connection.
QString IntrospectXml(const QString& path,
                      const QDBusConnection& bus = QDBusConnection::sessionBus(),
                      const QString& name = Q(BusServiceName(kApplicationClass))) {
    const QDBusMessage reply = CallHost(path, QLatin1String(bus::kIntrospectableInterface),
                                        QStringLiteral("Introspect"), {}, bus, name);
    // ASSERT cannot be used in a function that returns a value, so a failure is recorded and the
    // function goes on. A reply without arguments then gives an empty text.
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().value(0).toString();
}

Node Introspect(const QString& path) {
    return Parse(IntrospectXml(path));
}

// Drops the standard interfaces, which the objects have in common, and leaves those that tell one
// kind of object from another.
std::set<std::string> TypedInterfacesOf(const Node& node) {
    std::set<std::string> typed;
    for (const auto& [interface, methods] : node) {
        if (interface.starts_with("org.tintwick.Interface.")) {
            typed.insert(interface);
        }
    }
    return typed;
}

// An object a typed operation gives, as a path of this client.
QString Reached(const QString& path, const Guid& interfaceId, const char* member) {
    // A reply that holds no object path gives an empty path here. Nothing is checked at this
    // point; the caller finds it by the missing path prefix.
    const QDBusMessage reply =
        CallHost(path, Q(BusInterfaceName(interfaceId)), QLatin1String(member));
    return reply.arguments().value(0).value<QDBusObjectPath>().path();
}

// The host is a member, so each test gets a process of its own and the objects in its tree are
// those the test made. A failed start in SetUp keeps the test body from running.
class BusNodeDescriptionTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(host.start({})); }
    TestHostProcess host;
};

TEST_F(BusNodeDescriptionTest, EachObjectListsTheTableOperationsOfTheInterfacesItAnswers) {
    const QDBusMessage created =
        CallHost(Q(BusClassPath(kApplicationClass)), QLatin1String(bus::kFactoryInterface),
                 QStringLiteral("CreateInstance"), {Q(ToUtf8(GuidText(kApplicationInterface)))});
    const QString application = created.arguments().value(0).value<QDBusObjectPath>().path();
    // Each path is the target of the next call, so the order matters: application, document,
    // shape, fill, and from the fill its colour in the list below.
    const QString document = Reached(application, kApplicationInterface, "CurrentDocument");
    const QString shape = Reached(document, kDocumentInterface, "SelectionShape");
    const QString fill = Reached(shape, kShapeInterface, "ShapeFill");
    const struct {
        QString path;
        Guid interfaceId;
    } objects[] = {
        {application, kApplicationInterface},
        {document, kDocumentInterface},
        {Reached(document, kDocumentInterface, "SelectedShapes"), kShapeCollectionInterface},
        {shape, kShapeInterface},
        {fill, kFillInterface},
        {Reached(shape, kShapeInterface, "ShapeOutline"), kOutlineInterface},
        {Reached(fill, kFillInterface, "FillColor"), kColorInterface},
    };
    // Gathered over all the objects and compared once at the end, so that a missing operation and
    // a surplus one both show.
    std::map<std::string, std::map<std::string, Listed>> listedTyped;
    for (const auto& object : objects) {
        SCOPED_TRACE(object.path.toStdString());
        // Stops before an empty path, left by a failed step of the chain, is introspected.
        ASSERT_TRUE(object.path.startsWith(QLatin1String(bus::kObjectPathPrefix)));
        const Node node = Introspect(object.path);
        const std::string typed = BusInterfaceName(object.interfaceId);
        // Compares the whole set, so an object that lists a second typed interface fails as well
        // as one that lacks its own.
        EXPECT_EQ(TypedInterfacesOf(node), std::set<std::string>{typed});
        for (const char* standard :
             {bus::kObjectInterface, bus::kIntrospectableInterface, bus::kPeerInterface}) {
            EXPECT_TRUE(node.contains(standard)) << standard;
        }
        // Invoke takes a name and a list of pairs, a by-reference flag and a value. It gives the
        // result as one variant and then an array of variants.
        EXPECT_EQ(node.at(bus::kObjectInterface).at("Invoke"), (Listed{"sa(bv)", "vav"}));
        listedTyped[typed] = node.at(typed);
    }
    // Every row of the table, with the signatures the server dispatches on,
    // and nothing else.
    std::map<std::string, std::map<std::string, Listed>> expected;
    // A table row whose interface none of the objects above answers would stay in this map alone
    // and fail the comparison.
    for (const HostOperation& operation : kHostOperations) {
        expected[BusInterfaceName(operation.interfaceId)][std::string(operation.name)] = {
            std::string(operation.arguments), std::string(operation.reply)};
    }
    EXPECT_EQ(listedTyped, expected);

    // What is listed is served: Peer on an object path too.
    const QDBusMessage ping =
        CallHost(objects[0].path, QLatin1String(bus::kPeerInterface), QStringLiteral("Ping"));
    EXPECT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
}

TEST_F(BusNodeDescriptionTest, TheTreeLeadsFromTheTopToTheClassObjectsAndTheCallersOwnObjects) {
    // Names the nodes directly below a path. The outermost node element stands for the path itself
    // and is passed over when it has no name.
    const auto children = [](const QString& path) {
        std::set<std::string> names;
        QXmlStreamReader reader(IntrospectXml(path));
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                reader.name() == QLatin1String("node") &&
                reader.attributes().hasAttribute(QLatin1String("name"))) {
                names.insert(
                    reader.attributes().value(QLatin1String("name")).toString().toStdString());
            }
        }
        return names;
    };
    // Every level is checked, because a browsing tool starts at "/" and can go down only by the
    // names each node lists.
    EXPECT_EQ(children(QStringLiteral("/")), std::set<std::string>{"org"});
    EXPECT_EQ(children(QStringLiteral("/org")), std::set<std::string>{"tintwick"});
    EXPECT_EQ(children(QLatin1String(bus::kRootPath)), (std::set<std::string>{"Class", "Object"}));
    // The last element of a path is the name its parent lists: "/org/tintwick/Object/3" would give
    // "3".
    const std::string application =
        Q(BusClassPath(kApplicationClass)).section('/', -1).toStdString();
    const std::string colour = Q(BusClassPath(kColorClass)).section('/', -1).toStdString();
    EXPECT_EQ(children(QStringLiteral("/org/tintwick/Class")),
              (std::set<std::string>{application, colour}));

    const QDBusMessage created =
        CallHost(Q(BusClassPath(kColorClass)), QLatin1String(bus::kFactoryInterface),
                 QStringLiteral("CreateInstance"), {Q(ToUtf8(GuidText(kColorInterface)))});
    const QString path = created.arguments().value(0).value<QDBusObjectPath>().path();
    // The host was started for this test and the colour is the one object made in it, so exactly
    // one child is expected.
    EXPECT_EQ(children(QStringLiteral("/org/tintwick/Object")),
              std::set<std::string>{path.section('/', -1).toStdString()});

    const Node root = Introspect(QLatin1String(bus::kRootPath));
    // Release takes a list of paths, so one call can give back several objects, and it returns
    // nothing.
    EXPECT_EQ(root.at(bus::kObjectInterface).at("Release"), (Listed{"ao", ""}));
    EXPECT_EQ(root.at(bus::kHostInterface).at("DirectAddress"), (Listed{"", "s"}));
    const Node factory = Introspect(Q(BusClassPath(kColorClass)));
    EXPECT_EQ(factory.at(bus::kFactoryInterface).at("CreateInstance"), (Listed{"s", "o"}));
    EXPECT_EQ(factory.at(bus::kFactoryInterface).at("Diagnostics"), (Listed{"", "xx"}));
}

TEST_F(BusNodeDescriptionTest, TheDirectConnectionDescribesEveryNodeAsTheBusDoes) {
    const QDBusMessage offered =
        CallHost(QLatin1String(bus::kRootPath), QLatin1String(bus::kHostInterface),
                 QStringLiteral("DirectAddress"));
    const QString address = offered.arguments().value(0).toString();
    // Without an address there is nothing to connect to, and the comparison below would say
    // nothing about the direct route.
    ASSERT_FALSE(address.isEmpty());
    QDBusConnection direct = QDBusConnection::connectToPeer(address, QStringLiteral("direct"));
    ASSERT_TRUE(direct.isConnected()) << direct.lastError().message().toStdString();
    const QString classPath = Q(BusClassPath(kApplicationClass));
    // The raw texts are compared, not the parsed nodes, so order and layout have to agree too.
    EXPECT_EQ(IntrospectXml(classPath, direct, QString()), IntrospectXml(classPath));
    // Qt keeps a named connection until it is disconnected by that name; the local variable going
    // out of scope does not close it.
    QDBusConnection::disconnectFromPeer(QStringLiteral("direct"));
}

TEST_F(BusNodeDescriptionTest, TheSystemsBusToolsShowTheClassObject) {
    const QString name = Q(BusServiceName(kApplicationClass));
    const QString path = Q(BusClassPath(kApplicationClass));
    QProcess tool;
    // busctl is tried first and gdbus second. The test needs one of them, and is skipped where
    // neither is found.
    if (!QStandardPaths::findExecutable(QStringLiteral("busctl")).isEmpty()) {
        tool.start(QStringLiteral("busctl"),
                   {QStringLiteral("--user"), QStringLiteral("introspect"), name, path});
    } else if (!QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()) {
        tool.start(QStringLiteral("gdbus"),
                   {QStringLiteral("introspect"), QStringLiteral("--session"),
                    QStringLiteral("--dest"), name, QStringLiteral("--object-path"), path});
    } else {
        GTEST_SKIP() << "neither busctl nor gdbus is installed";
    }
    // False when the tool could not be started as well as when it runs longer than ten seconds.
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString shown = QString::fromUtf8(tool.readAllStandardOutput());
    // The two tools lay out their output differently, so the names are looked for anywhere in the
    // text.
    for (const char* expected : {bus::kFactoryInterface, "CreateInstance", "Diagnostics",
                                 bus::kIntrospectableInterface, bus::kPeerInterface}) {
        EXPECT_TRUE(shown.contains(QLatin1String(expected))) << expected << "\n"
                                                             << shown.toStdString();
    }
}

}  // namespace
}  // namespace tintwick::test
