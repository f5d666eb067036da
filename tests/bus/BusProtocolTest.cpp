// The pieces of the protocol that need no bus: names, values, and how a
// reply is judged.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BusLoopback.h"
#include "Watchdog.h"
#include "automation/HostIdentifiers.h"
#include "automation/HostOperations.h"
#include "automation/HostReasons.h"
#include "bus/client/BusReleaseQueue.h"
#include "bus/client/BusReply.h"
#include "bus/protocol/BusDirectSocket.h"
#include "bus/protocol/BusNames.h"
#include "bus/protocol/BusValue.h"

namespace tintwick {
namespace {

// Identifiers are turned into bus names, which the bus itself checks. A name that breaks the rules
// would fail only at run time, so the rules are tested here without a bus.
TEST(BusNamesTest, EveryIdentifierGivesAValidDistinctName) {
    // Elements of letters, digits and underscores, none starting with a digit.
    const QRegularExpression busName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
    // Path elements may start with a digit, unlike the elements of a bus name, so the two need
    // different patterns.
    const QRegularExpression objectPath(QStringLiteral("^(/[A-Za-z0-9_]+)+$"));
    std::set<QString> names;
    for (const Guid& id : {kApplicationClass, kColorClass}) {
        const QString service = QString::fromStdString(BusServiceName(id));
        const QString path = QString::fromStdString(BusClassPath(id));
        EXPECT_TRUE(busName.match(service).hasMatch()) << qPrintable(service);
        // The D-Bus specification allows a name at most 255 characters.
        EXPECT_LE(service.size(), 255);
        EXPECT_TRUE(objectPath.match(path).hasMatch()) << qPrintable(path);
        names.insert(service);
    }
    // The dashes of the identifier become underscores, and a letter C stands before its first
    // group, 7A000001, which would otherwise start the element with a digit.
    EXPECT_EQ(BusServiceName(kApplicationClass),
              "org.tintwick.Class.C7A000001_8012_4257_B144_A4FA512BA689");
    for (const Guid& id : {kApplicationInterface, kDocumentInterface, kShapeCollectionInterface,
                           kShapeInterface, kFillInterface, kOutlineInterface, kColorInterface}) {
        const QString name = QString::fromStdString(BusInterfaceName(id));
        EXPECT_TRUE(busName.match(name).hasMatch()) << qPrintable(name);
        // The host has to find the interface again from the name in a call, so the conversion must
        // work backwards without loss.
        EXPECT_EQ(InterfaceOfBusName(BusInterfaceName(id)), id);
        names.insert(name);
    }
    // Two services and seven interfaces. A set keeps equal names once, so any clash would make the
    // count smaller.
    EXPECT_EQ(names.size(), 9u);
    // Class names and the fixed interfaces share the "org.tintwick." start but stand for no typed
    // interface, so reading them back must give nothing.
    EXPECT_FALSE(InterfaceOfBusName(BusServiceName(kApplicationClass)).has_value());
    EXPECT_FALSE(InterfaceOfBusName(bus::kObjectInterface).has_value());
}

// The typed operations as docs/bus-protocol.md lists them, row for row:
// what the bus carries is what the table gives, and the document tells it.
TEST(BusNamesTest, TheProtocolDocumentListsTheOperationTableRowForRow) {
    QFile document(QStringLiteral(TINTWICK_BUS_PROTOCOL_DOC));
    ASSERT_TRUE(document.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(document.readAll());
    const qsizetype begin = text.indexOf(QLatin1String("<!-- operations -->"));
    const qsizetype end = text.indexOf(QLatin1String("<!-- /operations -->"));
    // Both markers must be there and in this order; otherwise the length taken below would be
    // negative and the text would run to the end of the document.
    ASSERT_TRUE(begin >= 0 && end > begin);
    std::vector<std::string> documented;
    // The heading and its rule first.
    for (const QString& line : text.mid(begin, end - begin).split(QLatin1Char('\n')).mid(3)) {
        // The piece starts with the opening marker, so the three lines dropped are that marker,
        // the heading and its rule. Blank lines are passed over here.
        if (line.startsWith(QLatin1Char('|'))) {
            // A row starts with a bar, so the split gives an empty cell first and the four columns
            // are the cells 1 to 4. "| A | b | s | o |" becomes "", A, b, s, o, "".
            QStringList cells = line.split(QLatin1Char('|'));
            for (QString& cell : cells) {
                cell = cell.trimmed();
            }
            documented.push_back(cells.mid(1, 4).join(QLatin1Char(' ')).toStdString());
        }
    }
    std::vector<std::string> table;
    for (const HostOperation& operation : kHostOperations) {
        // An empty signature still leaves its space, just as joining an empty cell does, so both
        // sides give two spaces in a row there.
        table.push_back(std::string(operation.interfaceName) + " " + std::string(operation.name) +
                        " " + std::string(operation.arguments) + " " +
                        std::string(operation.reply));
    }
    // Compared as lists, so the order of the rows counts as well as their content.
    EXPECT_EQ(documented, table);
}

// A reply built by the answering end of a direct connection, as the client
// end receives it.
BusMessage ReplyWith(test::BusLoopback& loopback,
                     const std::function<bool(BusMessage& call, BusMessage& reply)>& build) {
    // The call's own path and member do not matter to the tests; it is there because a reply can
    // only be made in answer to a received call.
    BusMessage call = loopback.newCall("/org/tintwick/Object/1", "org.tintwick.Object", "Next");
    std::optional<BusMessage> reply = loopback.exchange(call, [&](BusMessage& received) {
        BusMessage made;
        // A build that fails gives an empty message, and so does an exchange without a reply.
        // Callers see both as a message that tests false.
        return build(received, made) ? made : BusMessage();
    });
    return reply ? *reply : BusMessage();
}

// The return is made from the received call because it carries that call's serial, by which the
// client end matches the two. sd-bus reports an error as a negative number.
bool NewReturn(BusMessage& call, BusMessage& reply) {
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_return(call.get(), &m) < 0) {
        return false;
    }
    reply = BusMessage(m);
    return true;
}

// Decodes one variant of each type, and for the accepted ones sends the decoded value back to see
// that writing and reading agree.
TEST(BusValueTest, OnlyTheProtocolsTypesDecode) {
    test::BusLoopback loopback;
    struct Row {
        const char* what;
        std::function<bool(BusMessage&)> append;  // one v
        std::optional<BusValue> expected;
    };
    // Builds the step that appends one variant with a single basic value. The value's C++ type has
    // to fit the type letter, because sd-bus reads through the pointer by the letter alone: for
    // "b" it reads an int, so the bool row passes 1 and not true.
    const auto basic = [](char type, auto value) {
        return [type, value](BusMessage& m) {
            const char contents[2] = {type, 0};
            // Texts go in as themselves, numbers by their address.
            const void* data = nullptr;
            if constexpr (std::is_pointer_v<decltype(value)>) {
                data = value;
            } else {
                data = &value;
            }
            return m.open('v', contents) && sd_bus_message_append_basic(m.get(), type, data) >= 0 &&
                   m.close();
        };
    };
    // The byte 0 is the protocol's form of "nothing", so it is accepted while the byte 7 is not.
    // Among whole numbers only the 32-bit signed type is taken, even where the value would fit.
    const Row rows[] = {
        {"nothing", basic('y', std::uint8_t(0)), BusValue(std::monostate{})},
        {"bool", basic('b', 1), BusValue(true)},
        {"int32", basic('i', std::int32_t(-7)), BusValue(std::int32_t(-7))},
        {"double", basic('d', 2.5), BusValue(2.5)},
        {"text", basic('s', "Fill\xC3\xA9"), BusValue(std::u16string(u"Fill\u00E9"))},
        {"path", basic('o', "/org/tintwick/Object/3"),
         BusValue(BusObjectPath{"/org/tintwick/Object/3"})},
        {"another byte", basic('y', std::uint8_t(7)), std::nullopt},
        {"unsigned", basic('u', std::uint32_t(7)), std::nullopt},
        {"int64", basic('x', std::int64_t(7)), std::nullopt},
        {"int16", basic('n', std::int16_t(7)), std::nullopt},
        {"signature", basic('g', "s"), std::nullopt},
        {"list",
         [](BusMessage& m) {
             // For an array, sd-bus expects the number of elements before the elements, so the 1
             // is a count and "a" is the one text.
             return m.open('v', "as") && sd_bus_message_append(m.get(), "as", 1, "a") >= 0 &&
                    m.close();
         },
         std::nullopt},
        {"variant in a variant",
         [](BusMessage& m) {
             // The inner variant is given as its signature and then its value: type "i", value 1.
             return m.open('v', "v") && sd_bus_message_append(m.get(), "v", "i", 1) >= 0 &&
                    m.close();
         },
         std::nullopt},
        {"not a variant", [](BusMessage& m) { return m.addInt(3); }, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BusMessage reply = ReplyWith(loopback, [&](BusMessage& call, BusMessage& made) {
            // The value, then a marker that must still be read after it.
            return NewReturn(call, made) && row.append(made) && made.addInt(42);
        });
        ASSERT_TRUE(reply);
        EXPECT_EQ(ReadBusValue(reply), row.expected);
        std::int32_t marker = 0;
        // A variant of a refused type must still be consumed whole, or the values after it would
        // be read from the wrong place. In the row without a variant the marker is not next: the
        // first integer in that message is 3.
        EXPECT_EQ(reply.readInt(marker) && marker == 42, row.what != std::string("not a variant"));
        if (row.expected) {
            // Takes the expected value the other way, through AppendBusValue, over the connection
            // and back.
            BusMessage again = ReplyWith(loopback, [&](BusMessage& call, BusMessage& made) {
                return NewReturn(call, made) && AppendBusValue(made, *row.expected);
            });
            EXPECT_EQ(ReadBusValue(again), row.expected);
        }
    }
    // A text with NUL cannot be sent.
    BusMessage call = loopback.newCall("/", "org.tintwick.Object", "Next");
    // The length 3 is given because the text would otherwise end at the NUL. D-Bus strings cannot
    // hold a NUL, so the append has to fail and not send "a".
    EXPECT_FALSE(AppendBusValue(call, BusValue(std::u16string(u"a\0b", 3))));

    // A path from a peer is used as the target of later calls, so the form is strict: the object
    // prefix and then one number. An empty last element fails too.
    EXPECT_TRUE(IsBusObjectPath("/org/tintwick/Object/12"));
    EXPECT_FALSE(IsBusObjectPath("/org/tintwick/Object/"));
    EXPECT_FALSE(IsBusObjectPath("/org/freedesktop/DBus"));
    // Under the prefix, only the numbers the host gives its objects.
    for (const char* path : {"/org/tintwick/Object/1/2", "/org/tintwick/Object/abc",
                             "/org/tintwick/Object/12a", "/org/tintwick/Object/_1"}) {
        EXPECT_FALSE(IsBusObjectPath(path)) << path;
    }
}

TEST(BusReplyTest, RepliesAreJudgedByTypeSenderAndSignature) {
    using Kind = BusReplyCheck::Kind;
    test::BusLoopback loopback;
    // Replies as they come off a direct connection: without a sender unless
    // the far end names one.
    const auto returning = [&](const char* sender, const char* signature) {
        // Captures by value, so the build step has its own copies of both pointers. A null sender
        // leaves the field unset, and a signature other than "i" leaves the body empty, which
        // makes the reply of another shape.
        return ReplyWith(loopback, [=](BusMessage& call, BusMessage& made) {
            return NewReturn(call, made) &&
                   (!sender || sd_bus_message_set_sender(made.get(), sender) >= 0) &&
                   (std::string_view(signature) != "i" || made.addInt(3));
        });
    };
    const auto failing = [&](const char* sender, const char* name, const char* text) {
        return ReplyWith(loopback, [=](BusMessage& call, BusMessage& made) {
            sd_bus_message* m = nullptr;
            // The text goes in through "%s", so a percent sign in it would not be taken as a
            // format.
            if (sd_bus_message_new_method_errorf(call.get(), &m, name, "%s", text) < 0) {
                return false;
            }
            made = BusMessage(m);
            return !sender || sd_bus_message_set_sender(made.get(), sender) >= 0;
        });
    };
    struct Row {
        const char* what;
        BusMessage reply;
        const char* sender;
        Kind kind;
        std::u16string reason;
    };
    // A wrong sender outweighs everything else: even a host failure from ":1.8" is reported as
    // foreign and its text is not shown. The text of an error is passed on for the host's own two
    // errors. For the others, the "x" in the rows must not appear in the reason.
    const Row rows[] = {
        {"expected", returning(nullptr, "i"), "", Kind::Ok, u""},
        {"expected over the bus", returning(":1.7", "i"), ":1.7", Kind::Ok, u""},
        {"unexpected sender", returning(":1.8", "i"), ":1.7", Kind::Failed,
         u"the reply to \"ShapeCount\" came from another program than the drawing application."},
        {"a sender where none may be", returning(":1.8", "i"), "", Kind::Failed,
         u"the reply to \"ShapeCount\" came from another program than the drawing application."},
        {"another shape", returning(nullptr, ""), "", Kind::Failed,
         u"the drawing application gave a malformed reply to \"ShapeCount\"."},
        {"host failure", failing(nullptr, bus::kErrorFailed, "no document."), "", Kind::Failed,
         u"no document."},
        {"host failure from elsewhere", failing(":1.8", bus::kErrorFailed, "no document."), ":1.7",
         Kind::Failed,
         u"the reply to \"ShapeCount\" came from another program than the drawing application."},
        {"host gone", failing(nullptr, bus::kErrorHostGone, "gone away."), "", Kind::HostGone,
         u"gone away."},
        {"no owner", failing(nullptr, "org.freedesktop.DBus.Error.ServiceUnknown", "x"), "",
         Kind::HostGone, std::u16string(kUnreachableReason)},
        {"disconnected", failing(nullptr, "org.freedesktop.DBus.Error.Disconnected", "x"), "",
         Kind::HostGone, std::u16string(kUnreachableReason)},
        {"no reply", failing(nullptr, "org.freedesktop.DBus.Error.NoReply", "x"), "",
         Kind::NoAnswer, u"the drawing application did not answer \"ShapeCount\" in time."},
        {"other error", failing(nullptr, "org.freedesktop.DBus.Error.AccessDenied", "x"), "",
         Kind::Failed,
         u"the drawing application refused \"ShapeCount\" "
         u"(org.freedesktop.DBus.Error.AccessDenied)."},
        {"not a reply", BusMessage(), "", Kind::Failed,
         u"the drawing application gave no reply to \"ShapeCount\"."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows are judged as the answer to ShapeCount, which must hold one integer. An empty
        // expected sender stands for a direct connection.
        const BusReplyCheck check = CheckBusReply(row.reply, row.sender, "i", "ShapeCount");
        EXPECT_EQ(check.kind, row.kind);
        EXPECT_EQ(check.reason, row.reason);
    }
}

// Runs both ends, the client as between two exchanges, until `done`.
bool RunBoth(test::BusLoopback& loopback, const std::function<bool()>& done) {
    // Bounded, so a condition that never comes true ends in a failed check and not in a hang.
    for (int round = 0; round < 500 && !done(); ++round) {
        // sd_bus_process handles one step at a time and returns a positive number as long as it
        // did something, so it is called until nothing is left.
        while (sd_bus_process(loopback.answeringEnd(), nullptr) > 0) {
        }
        loopback.clientEnd()->drain();
        // The time is in microseconds: each round waits at most 2 ms for input, which makes about
        // one second over all 500 rounds.
        sd_bus_wait(loopback.answeringEnd(), 2000);
    }
    // Asked once more, because the last round may have fulfilled the condition.
    return done();
}

// A call that timed out can still be answered, and the objects in that answer belong to the client
// although no caller is left to take them. They have to be given back, or the host would keep
// them.
TEST(BusLateReplyTest, EveryObjectALateReplyHandsOverIsReleased) {
    test::BusLoopback loopback;
    const std::shared_ptr<BusConnection>& client = loopback.clientEnd();
    // Set up before the call, so that it is in place whenever the answer arrives.
    BusReleaseQueue::releaseLateReplies(client);
    // Nobody answers while the client waits: the answering end is not run,
    // and has not even let the client in yet.
    const test::Watchdog watchdog(20, "a call nobody answers");
    BusMessage reply;
    // The call gives 0 although nobody answered; the timeout shows in the reply, which is a
    // NoReply error.
    ASSERT_EQ(
        client->call(loopback.newCall("/org/tintwick/Object/1", bus::kObjectInterface, "Invoke"),
                     50, &reply),
        0);
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.NoReply");
    // The client must remember the call after giving up on it, since that is how the later answer
    // is recognised.
    EXPECT_TRUE(client->awaitsLateReply());

    // Then the answer comes, with objects at every depth a reply can hold
    // them: in the result, among the by-reference values, inside a struct.
    std::vector<std::string> released;
    // Plays the host for two kinds of calls: a Release is written down path by path, and the
    // Invoke sent earlier gets the late answer.
    const test::BusLoopback::Answer answer = [&](BusMessage& call) {
        if (call.member() == "Release") {
            std::string path;
            call.enter('a', "o");
            while (call.readPath(path)) {
                released.push_back(path);
            }
            return BusMessage();
        }
        BusMessage late;
        // The reply has the shape of Invoke, "vav": first a variant with object 5, then an array
        // with object 6, the number 3 and a struct of a text and object 7. The number holds no
        // object and must be passed over. The last three closes end the struct, its variant and
        // the array.
        const bool built =
            NewReturn(call, late) && late.open('v', "o") &&
            late.addPath("/org/tintwick/Object/5") && late.close() && late.open('a', "v") &&
            late.open('v', "o") && late.addPath("/org/tintwick/Object/6") && late.close() &&
            late.open('v', "i") && late.addInt(3) && late.close() && late.open('v', "(so)") &&
            late.open('r', "so") && late.addText("seven") &&
            late.addPath("/org/tintwick/Object/7") && late.close() && late.close() && late.close();
        return built ? late : BusMessage();
    };
    // The loopback is given the address of the local function, so it has to be reset to null
    // before the function goes out of scope.
    loopback.answerWith(&answer);
    EXPECT_TRUE(RunBoth(loopback, [&] { return !client->awaitsLateReply(); }));
    // Comes after the late reply was taken in, since the paths are queued only then. The second
    // run brings the Release calls to the answering end.
    BusReleaseQueue::flush();
    RunBoth(loopback, [&] { return released.size() >= 3; });
    loopback.answerWith(nullptr);
    // The order is checked too: objects are released as they stand in the reply, and none twice.
    EXPECT_EQ(released,
              (std::vector<std::string>{"/org/tintwick/Object/5", "/org/tintwick/Object/6",
                                        "/org/tintwick/Object/7"}));
}

// The address comes from the other side and decides where the client connects, so just one local
// socket is accepted, by path or abstract name. The length is limited as well: the last check uses
// 201 characters, while a Linux socket address has room for 108 bytes.
TEST(BusDirectAddressTest, OnlyALocalSocketIsTakenFromAPeer) {
    struct Row {
        const char* address;
        bool accepted;
        bool abstract = false;
        const char* path = "";
    };
    // Percent signs start an escape of two hex digits, so "%20" reads as a blank. "%zz" is no
    // number, "%0" is cut short, and "%00" would put a NUL into the path. A guid beside the place
    // is allowed; other extra keys are not.
    const Row rows[] = {
        {"unix:path=/run/user/1000/tintwick/host-1", true, false, "/run/user/1000/tintwick/host-1"},
        {"unix:abstract=tintwick/host-1", true, true, "tintwick/host-1"},
        {"unix:abstract=/tmp/dbus-AbC,guid=0123456789abcdef", true, true, "/tmp/dbus-AbC"},
        {"unix:path=/tmp/with%20blank", true, false, "/tmp/with blank"},
        // Another transport, a program to run, or more than one place.
        {"tcp:host=localhost,port=1234", false},
        {"unixexec:path=/bin/sh,argv1=-c", false},
        {"unix:path=/tmp/a;unix:path=/tmp/b", false},
        {"unix:path=/tmp/a,abstract=b", false},
        {"unix:path=relative", false},
        {"unix:tmpdir=/tmp", false},
        {"unix:path=/tmp/a,runtime=yes", false},
        {"unix:path=", false},
        {"unix:path=/tmp/%zz", false},
        {"unix:path=/tmp/%0", false},
        {"unix:path=/tmp/a%00b", false},
        {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        const std::optional<DirectEndpoint> endpoint = ParseDirectAddress(row.address);
        // Stops on a mismatch, so that an endpoint is not examined further when it should have
        // been refused.
        ASSERT_EQ(endpoint.has_value(), row.accepted);
        if (endpoint) {
            EXPECT_EQ(endpoint->abstract, row.abstract);
            EXPECT_EQ(endpoint->path, row.path);
            // What the host offers reads back as the same place.
            const std::optional<DirectEndpoint> again = ParseDirectAddress(endpoint->address);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->path, endpoint->path);
        }
    }
    // A name longer than a socket address holds.
    EXPECT_FALSE(MakeDirectEndpoint("/" + std::string(200, 'a'), false));
}

// The reason is shown to the user as part of a message, so its length is bounded and its control
// characters and line separators each become one blank: the four before "end" leave four blanks.
TEST(BusReplyTest, APeersReasonIsCutWithoutSplittingACharacter) {
    EXPECT_EQ(PeerReason(QStringLiteral("short.")), u"short.");
    // Fifty characters over the limit; the dots come on top of the limit and do not take up part
    // of it.
    const QString longText(kMaxPeerReasonLength + 50, QLatin1Char('a'));
    EXPECT_EQ(PeerReason(longText), std::u16string(kMaxPeerReasonLength, u'a') + u"...");
    // A character outside the basic plane straddling the cut is left out whole.
    QString straddling(kMaxPeerReasonLength - 1, QLatin1Char('a'));
    // The four bytes are one character, but two UTF-16 units: the first is the last unit within
    // the limit, the second the first beyond it. A plain cut would keep half of the pair, so the
    // result is one unit shorter than usual.
    straddling += QString::fromUtf8("\xF0\x9F\x8E\xA8") + QStringLiteral("tail");
    EXPECT_EQ(PeerReason(straddling), std::u16string(kMaxPeerReasonLength - 1, u'a') + u"...");
    // A peer cannot add lines of its own to the message.
    EXPECT_EQ(PeerReason(QString::fromUtf16(u"no.\nFailed step: none\r\t\u2028\u0085end")),
              u"no. Failed step: none    end");
}

}  // namespace
}  // namespace tintwick
