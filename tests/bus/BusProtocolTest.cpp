// The pieces of the protocol that need no bus: names, values, and how a
// reply is judged.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRegularExpression>
#include <set>

#include "bus/BusNames.h"
#include "bus/BusReply.h"
#include "bus/BusValue.h"
#include "host/HostIdentifiers.h"
#include "host/UnreachableClassFactory.h"

namespace tintwick {
namespace {

TEST(BusNamesTest, EveryIdentifierGivesAValidDistinctName) {
    // Elements of letters, digits and underscores, none starting with a digit.
    const QRegularExpression busName(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
    const QRegularExpression objectPath(QStringLiteral("^(/[A-Za-z0-9_]+)+$"));
    std::set<QString> names;
    for (const Guid& id : {kApplicationClass, kColorClass}) {
        EXPECT_TRUE(busName.match(BusServiceName(id)).hasMatch()) << qPrintable(BusServiceName(id));
        EXPECT_LE(BusServiceName(id).size(), 255);
        EXPECT_TRUE(objectPath.match(BusClassPath(id)).hasMatch()) << qPrintable(BusClassPath(id));
        names.insert(BusServiceName(id));
    }
    EXPECT_EQ(BusServiceName(kApplicationClass),
              QStringLiteral("org.tintwick.Class.C7A000001_8012_4257_B144_A4FA512BA689"));
    for (const Guid& id : {kApplicationInterface, kDocumentInterface, kShapeCollectionInterface,
                           kShapeInterface, kFillInterface, kOutlineInterface, kColorInterface}) {
        const QString name = BusInterfaceName(id);
        EXPECT_TRUE(busName.match(name).hasMatch()) << qPrintable(name);
        EXPECT_EQ(InterfaceOfBusName(name), id);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 9u);
    EXPECT_FALSE(InterfaceOfBusName(BusServiceName(kApplicationClass)).has_value());
    EXPECT_FALSE(InterfaceOfBusName(QLatin1String(bus::kObjectInterface)).has_value());
}

TEST(BusValueTest, OnlyTheProtocolsTypesDecode) {
    struct Row {
        const char* what;
        QVariant contents;
        std::optional<BusValue> expected;
    };
    const Row rows[] = {
        {"nothing", QVariant::fromValue(uchar(0)), BusValue(std::monostate{})},
        {"bool", QVariant(true), BusValue(true)},
        {"int32", QVariant(int(-7)), BusValue(std::int32_t(-7))},
        {"double", QVariant(2.5), BusValue(2.5)},
        {"text", QVariant(QStringLiteral("Fill")), BusValue(std::u16string(u"Fill"))},
        {"path", QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tintwick/Object/3"))),
         BusValue(QDBusObjectPath(QStringLiteral("/org/tintwick/Object/3")))},
        {"another byte", QVariant::fromValue(uchar(7)), std::nullopt},
        {"unsigned", QVariant(uint(7)), std::nullopt},
        {"int64", QVariant(qlonglong(7)), std::nullopt},
        {"int16", QVariant::fromValue(short(7)), std::nullopt},
        {"list", QVariant(QStringList{QStringLiteral("a")}), std::nullopt},
        {"invalid", QVariant(), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(DecodeBusValue(row.contents), row.expected);
        if (row.expected) {
            EXPECT_EQ(DecodeBusValue(EncodeBusValue(*row.expected)), row.expected);
        }
    }
    EXPECT_TRUE(IsBusObjectPath(QStringLiteral("/org/tintwick/Object/12")));
    EXPECT_FALSE(IsBusObjectPath(QStringLiteral("/org/tintwick/Object/")));
    EXPECT_FALSE(IsBusObjectPath(QStringLiteral("/org/freedesktop/DBus")));
    // Under the prefix, only the numbers the host gives its objects.
    for (const char* path : {"/org/tintwick/Object/1/2", "/org/tintwick/Object/abc",
                             "/org/tintwick/Object/12a", "/org/tintwick/Object/_1"}) {
        EXPECT_FALSE(IsBusObjectPath(QLatin1String(path))) << path;
    }
}

TEST(BusReplyTest, RepliesAreJudgedByTypeSenderAndSignature) {
    using Kind = BusReplyCheck::Kind;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral(":1.7"), QStringLiteral("/org/tintwick/Object/1"),
        QStringLiteral("org.tintwick.Object"), QStringLiteral("ShapeCount"));
    // Messages made here have neither sender nor signature (both come with a
    // message off the wire): "" plays the expected unique name, and a reply
    // expected to be empty is the well-formed one.
    struct Row {
        const char* what;
        QDBusMessage reply;
        QString sender;
        Kind kind;
        std::u16string reason;
        const char* signature = "i";
    };
    const Row rows[] = {
        {"expected", call.createReply(), QString(), Kind::Ok, u"", ""},
        {"unexpected sender", call.createReply(), QStringLiteral(":1.7"), Kind::Failed,
         u"the reply to \"ShapeCount\" came from another program than the drawing application.",
         ""},
        {"another shape", call.createReply(), QString(), Kind::Failed,
         u"the drawing application gave a malformed reply to \"ShapeCount\"."},
        {"host failure",
         call.createErrorReply(QLatin1String(bus::kErrorFailed), QStringLiteral("no document.")),
         QString(), Kind::Failed, u"no document."},
        {"host failure from elsewhere",
         call.createErrorReply(QLatin1String(bus::kErrorFailed), QStringLiteral("no document.")),
         QStringLiteral(":1.7"), Kind::Failed,
         u"the reply to \"ShapeCount\" came from another program than the drawing application."},
        {"host gone",
         call.createErrorReply(QLatin1String(bus::kErrorHostGone), QStringLiteral("gone away.")),
         QString(), Kind::HostGone, u"gone away."},
        {"no owner",
         call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                               QStringLiteral("x")),
         QString(), Kind::HostGone, std::u16string(kUnreachableReason)},
        {"disconnected",
         call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                               QStringLiteral("x")),
         QString(), Kind::HostGone, std::u16string(kUnreachableReason)},
        {"no reply",
         call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                               QStringLiteral("x")),
         QString(), Kind::NoAnswer,
         u"the drawing application did not answer \"ShapeCount\" in time."},
        {"other error",
         call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                               QStringLiteral("x")),
         QString(), Kind::Failed,
         u"the drawing application refused \"ShapeCount\" "
         u"(org.freedesktop.DBus.Error.AccessDenied)."},
        {"not a reply", QDBusMessage(), QString(), Kind::Failed,
         u"the drawing application gave no reply to \"ShapeCount\"."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const BusReplyCheck check = CheckBusReply(
            row.reply, row.sender, QLatin1String(row.signature), QStringLiteral("ShapeCount"));
        EXPECT_EQ(check.kind, row.kind);
        EXPECT_EQ(check.reason, row.reason);
    }
}

TEST(BusReplyTest, APeersReasonIsCutWithoutSplittingACharacter) {
    EXPECT_EQ(PeerReason(QStringLiteral("short.")), u"short.");
    const QString longText(kMaxPeerReasonLength + 50, QLatin1Char('a'));
    EXPECT_EQ(PeerReason(longText), std::u16string(kMaxPeerReasonLength, u'a') + u"...");
    // A character outside the basic plane straddling the cut is left out whole.
    QString straddling(kMaxPeerReasonLength - 1, QLatin1Char('a'));
    straddling += QString::fromUtf8("\xF0\x9F\x8E\xA8") + QStringLiteral("tail");
    EXPECT_EQ(PeerReason(straddling), std::u16string(kMaxPeerReasonLength - 1, u'a') + u"...");
    // A peer cannot add lines of its own to the message.
    EXPECT_EQ(PeerReason(QString::fromUtf16(u"no.\nFailed step: none\r\t\u2028\u0085end")),
              u"no. Failed step: none    end");
}

}  // namespace
}  // namespace tintwick
