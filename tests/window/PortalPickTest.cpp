#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "window/MainWindow.h"
#include "window/PortalPixelReader.h"
#include "window/SwatchPicker.h"

using namespace tintwick;
using tintwick::qt::MainWindow;

namespace {

// A desktop portal's Screenshot interface on its own connection to a
// private session bus, answering PickColor as told.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

  public:
    // The first three send a Response signal and differ in its timing and path: BeforeReply from
    // inside the call, AfterReply and OwnPath 20 ms later, OwnPath on a path that the caller did
    // not propose. Fail and NoPick reply with an error. Never returns a path and then stays
    // silent.
    enum class Answer { BeforeReply, AfterReply, OwnPath, Fail, NoPick, Never };
    // A connection of its own gives the fake a bus name apart from the reader's, so calls and
    // signals really cross the bus.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
    Answer answer = Answer::BeforeReply;
    // Sent as the first argument of Response. The tests expect a colour for 0 and none for 1.
    uint code = 0;
    // Channels travel as fractions of 1 and are expected back scaled to 255 and rounded: 0.5 gives
    // 127.5 and so 128, 0.25 gives 63.75 and so 64, 1.0 gives 255.
    double red = 0.5, green = 0.25, blue = 1.0;
    // Besides holding the options, a non-empty map shows a test that the call has arrived.
    QVariantMap lastOptions;

    bool start() {
        // The object goes up before the name, so a client that sees the name finds the object
        // already there.
        return bus.registerObject("/org/freedesktop/portal/desktop", this,
                                  QDBusConnection::ExportAllSlots) &&
               bus.registerService(PortalPixelReader::kService);
    }

  public slots:
    QDBusObjectPath PickColor(const QString& /*parentWindow*/, const QVariantMap& options,
                              const QDBusMessage& message) {
        lastOptions = options;
        if (answer == Answer::Fail || answer == Answer::NoPick) {
            // A portal older than PickColor, or one without a backend for
            // screenshots, answers as for any method it does not have.
            bus.send(answer == Answer::Fail
                         ? message.createErrorReply(QDBusError::AccessDenied, "not allowed")
                         : message.createErrorReply(QDBusError::UnknownMethod, "No such method"));
            return {};
        }
        // A unique name such as ":1.42" becomes "1_42", the form it takes as an element of a
        // request path.
        QString sender = message.service().mid(1).replace('.', '_');
        // With its own handle_token a caller can work out this path before the call and listen
        // there early. The path ending in "chosen1" can be learnt from the reply alone.
        QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                       (answer == Answer::OwnPath ? QStringLiteral("chosen1")
                                                  : options.value("handle_token").toString());
        // The signal leaves before this slot returns, hence ahead of the method's reply. A reader
        // that began to listen on receiving the reply would miss it.
        if (answer == Answer::BeforeReply) {
            respond(path);
        } else if (answer != Answer::Never) {
            // The delay lets the reply go out first. With this object as context, the timer dies
            // with the fake and cannot fire after cleanup().
            QTimer::singleShot(20, this, [this, path] { respond(path); });
        }
        return QDBusObjectPath(path);
    }

  private:
    // Emits the result as a portal does: the code, then a map whose "color" is a structure of
    // three doubles. The colour is included even when the code reports a cancel, so a reader that
    // ignored the code would be caught by that row.
    void respond(const QString& path) {
        QDBusArgument color;
        color.beginStructure();
        color << red << green << blue;
        color.endStructure();
        QDBusMessage signal =
            QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
        signal << code << QVariantMap{{"color", QVariant::fromValue(color)}};
        bus.send(signal);
    }
};

}  // namespace

// The desktop portal's colour pick over a real (private) session bus.
class PortalPickTest : public QObject {
    Q_OBJECT

  private:
    // Made anew for each row, so settings changed by one test do not reach the next.
    std::unique_ptr<FakePortal> portal;

  private slots:
    void init() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // Debian's portal may be installed, and so could be started by the
        // bus; only the fake may answer here.
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
            PortalPixelReader::kService));
        portal = std::make_unique<FakePortal>();
        QVERIFY(portal->start());
        QVERIFY(PortalPixelReader::isPresent(QDBusConnection::sessionBus()));
    }
    void cleanup() {
        portal->bus.unregisterService(PortalPixelReader::kService);
        // The fake holds the connection, so it goes before the name "fake-portal" is given up.
        // Were that name kept, connectToBus would hand the old connection to the next fake.
        portal.reset();
        QDBusConnection::disconnectFromBus("fake-portal");
    }

    void theAnswerGivesTheColour_data() {
        QTest::addColumn<FakePortal::Answer>("answer");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("answer before the call returns")
            << FakePortal::Answer::BeforeReply << 0u << "128,64,255";
        QTest::newRow("answer later") << FakePortal::Answer::AfterReply << 0u << "128,64,255";
        QTest::newRow("a portal that chooses its own path")
            << FakePortal::Answer::OwnPath << 0u << "128,64,255";
        QTest::newRow("the user cancelled") << FakePortal::Answer::AfterReply << 1u << "none";
        QTest::newRow("the portal refused") << FakePortal::Answer::Fail << 0u << "none";
        QTest::newRow("a portal without the pick") << FakePortal::Answer::NoPick << 0u << "none";
    }
    void theAnswerGivesTheColour() {
        QFETCH(FakePortal::Answer, answer);
        QFETCH(uint, code);
        QFETCH(QString, expected);
        portal->answer = answer;
        portal->code = code;
        PortalPixelReader reader(QDBusConnection::sessionBus());
        int answers = 0;
        QString got;
        reader.pickElsewhere([&](std::optional<Rgb> c) {
            ++answers;
            got = c ? QStringLiteral("%1,%2,%3").arg(c->red).arg(c->green).arg(c->blue) : "none";
        });
        QTRY_COMPARE(answers, 1);
        QCOMPARE(got, expected);
        // Outlasts the fake's 20 ms timer, so a second callback for the same pick would be
        // counted.
        QTest::qWait(50);
        QCOMPARE(answers, 1);
    }

    // Only a portal that lacks the pick makes the reader give up, and the
    // swatch's tooltip then says why.
    void aPortalWithoutThePickMakesItUnavailable() {
        // A refusal comes first: it ends that pick without a colour but must leave the mode
        // Delegated, because a later request may be granted.
        portal->answer = FakePortal::Answer::Fail;
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* owned = new PortalPixelReader(QDBusConnection::sessionBus());
        // The picker takes ownership below, so this reference is good for as long as the form
        // keeps that reader.
        PortalPixelReader& reader = *owned;
        form.findChild<SwatchPicker*>()->setReader(std::unique_ptr<PortalPixelReader>(owned));
        auto* swatch = form.findChild<QLabel*>("swatch");
        const QString toolTip = swatch->toolTip();
        auto pick = [&] {
            bool answered = false;
            reader.pickElsewhere([&](std::optional<Rgb>) { answered = true; });
            QTRY_VERIFY(answered);
        };
        pick();
        QCOMPARE(reader.mode(), ScreenPixelReader::Mode::Delegated);

        portal->answer = FakePortal::Answer::NoPick;
        pick();
        QCOMPARE(reader.mode(), ScreenPixelReader::Mode::Unavailable);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), swatch->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(swatch, &help);
        QVERIFY(swatch->toolTip() != toolTip);
        QVERIFY2(swatch->toolTip().startsWith(
                     "Picking a color from the screen needs a desktop portal that offers it"),
                 qPrintable(swatch->toolTip()));
        QVERIFY(swatch->toolTip().endsWith("The right mouse button opens the options."));
    }

    // A portal that goes away (or is replaced) before it answers never
    // will: the pick ends as cancelled, and the next one reaches the portal
    // that runs then.
    void aPortalGoneBeforeItAnswersEndsThePick() {
        portal->answer = FakePortal::Answer::Never;
        PortalPixelReader reader(QDBusConnection::sessionBus());
        int answers = 0;
        std::optional<Rgb> got;
        reader.pickElsewhere([&](std::optional<Rgb> c) {
            ++answers;
            got = c;
        });
        // Waits until the call has reached the fake. Dropping the name earlier would test a call
        // to an absent service instead.
        QTRY_VERIFY(!portal->lastOptions.isEmpty());
        QCOMPARE(answers, 0);
        // The connection stays open and just the name is released, so the reader has to notice the
        // change of owner.
        QVERIFY(portal->bus.unregisterService(PortalPixelReader::kService));
        QTRY_COMPARE(answers, 1);
        QVERIFY(!got);

        portal->answer = FakePortal::Answer::AfterReply;
        QVERIFY(portal->bus.registerService(PortalPixelReader::kService));
        reader.pickElsewhere([&](std::optional<Rgb> c) {
            ++answers;
            got = c;
        });
        QTRY_COMPARE(answers, 2);
        QVERIFY(got && got->red == 128 && got->green == 64 && got->blue == 255);
        QCOMPARE(reader.mode(), ScreenPixelReader::Mode::Delegated);
    }

    void outOfRangeChannelsAreClampedAndAReaderGoneHearsNothing() {
        portal->red = 2.0;
        portal->green = -1.0;
        portal->blue = 0.0;
        PortalPixelReader reader(QDBusConnection::sessionBus());
        QString got;
        reader.pickElsewhere([&](std::optional<Rgb> c) {
            // Reads the optional unchecked, since this pick must bring a colour: 2.0 is held to
            // 255 and -1.0 to 0.
            got = QStringLiteral("%1,%2,%3").arg(c->red).arg(c->green).arg(c->blue);
        });
        QTRY_COMPARE(got, QStringLiteral("255,0,0"));

        portal->answer = FakePortal::Answer::AfterReply;
        bool called = false;
        {
            // Destroyed at the end of the block with its pick outstanding. The wait below is
            // longer than the fake's delay, so a late answer would have set the flag.
            PortalPixelReader gone(QDBusConnection::sessionBus());
            gone.pickElsewhere([&](std::optional<Rgb>) { called = true; });
        }
        QTest::qWait(100);
        QVERIFY(!called);
    }

    // On the window: a drag from the swatch asks the portal, and its colour
    // arrives in the boxes as a Get's would, the input mode kept.
    void aDragOnTheWindowTakesThePortalsColour() {
        portal->answer = FakePortal::Answer::AfterReply;
        MainWindow form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<SwatchPicker*>()->setReader(
            std::make_unique<PortalPixelReader>(QDBusConnection::sessionBus()));
        form.selectHexMode();
        auto* swatch = form.findChild<QLabel*>("swatch");
        QTest::mousePress(swatch, Qt::LeftButton, {}, {10, 10});
        QTest::mouseMove(swatch, {60, 80});
        QTest::mouseRelease(swatch, Qt::LeftButton, {}, {60, 80});
        // The same colour in hex: 128 is 80, 64 is 40 and 255 is FF.
        QTRY_COMPARE(form.hexText(), std::u16string(u"8040FF"));
        QCOMPARE(
            form.componentText(0) + u"," + form.componentText(1) + u"," + form.componentText(2),
            std::u16string(u"128,64,255"));
        QVERIFY(!form.isRgbMode());
    }
};

QTEST_MAIN(PortalPickTest)
#include "PortalPickTest.moc"
