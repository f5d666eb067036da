// The drawing host program stopped (SIGSTOP) in the middle of a long Set and
// let go on (SIGCONT) after the Set gave up on it: what the user is told, and
// what is left behind in the host.
#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <array>

#include "BusTestSupport.h"
#include "FakeExchangeEditor.h"
#include "RecordingHost.h"
#include "Watchdog.h"
#include "automation/HostInterfaces.h"
#include "bus/client/BusClassFactory.h"
#include "exchange/ColorExchange.h"
#include "exchange/ExchangeFailureMessage.h"

namespace tintwick::test {
namespace {

constexpr std::array<std::int32_t, 3> kBefore{10, 20, 30};

// tintwick-drawhost with `shapes` rectangles, all selected, all filled with
// kBefore in RGB.
class DrawHostProgram {
  public:
    ~DrawHostProgram() {
        process_.kill();
        process_.waitForFinished(5000);
        WaitForNamesFree();
    }

    bool start(int shapes) {
        QJsonArray all;
        QJsonArray names;
        for (int i = 0; i < shapes; ++i) {
            const QString name = QStringLiteral("S%1").arg(i);
            all.append(QJsonObject{
                {"kind", "rectangle"},
                {"name", name},
                {"bounds",
                 QJsonObject{
                     {"left", 4 * (i % 50)}, {"top", 4 * (i / 50)}, {"width", 3}, {"height", 3}}},
                {"fill",
                 QJsonObject{{"kind", 1},
                             {"color", QJsonObject{{"model", 5},
                                                   {"components", QJsonArray{kBefore[0], kBefore[1],
                                                                             kBefore[2]}}}}}}});
            names.append(name);
        }
        QFile scene(folder_.filePath(QStringLiteral("scene.json")));
        if (!WaitForNamesFree() || !scene.open(QIODevice::WriteOnly)) {
            return false;
        }
        scene.write(QJsonDocument(QJsonObject{{"shapes", all}, {"selection", names}}).toJson());
        scene.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TINTWICK_DRAWHOST),
                       {QStringLiteral("--scene"), scene.fileName()});
        if (!process_.waitForStarted(10000)) {
            return false;
        }
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QDeadlineTimer deadline(20000);
        while (!NameOwned(bus, kApplicationClass) || !NameOwned(bus, kColorClass)) {
            if (deadline.hasExpired() || process_.state() != QProcess::Running) {
                return false;
            }
            QThread::msleep(10);
        }
        return true;
    }

    void signal(int number) { kill(pid_t(process_.processId()), number); }

  private:
    QTemporaryDir folder_;
    QProcess process_;
};

// How many selected shapes have a uniform fill of `rgb`, asked over a client
// of its own, as any other program would.
int ShapesFilledWith(const std::array<std::int32_t, 3>& rgb) {
    BusClassFactory factory;
    HostResult<ObjectRef> created =
        factory.createInstance(kApplicationClass, kApplicationInterface);
    if (!created) {
        return -1;
    }
    auto application = std::dynamic_pointer_cast<ApplicationInterface>(created.value());
    HostResult<ObjectRef> current = application->CurrentDocument();
    if (!current) {
        return -1;
    }
    HostResult<std::shared_ptr<DocumentInterface>> document =
        QueryAs<DocumentInterface>(*current.value());
    HostResult<std::shared_ptr<ShapeCollectionInterface>> shapes =
        document ? document.value()->SelectedShapes() : document.failure();
    HostResult<std::shared_ptr<Enumerator>> enumerator =
        shapes ? shapes.value()->newEnum() : shapes.failure();
    if (!enumerator) {
        return -1;
    }
    int count = 0;
    for (;;) {
        HostResult<std::optional<Variant>> next = enumerator.value()->Next();
        if (!next) {
            return -1;
        }
        if (!next.value()) {
            return count;
        }
        const ObjectRef shape = ObjectIn(*next.value());
        HostResult<Variant> fill = shape->invoke(u"Fill", {});
        HostResult<Variant> colour =
            fill ? ObjectIn(fill.value())->invoke(u"UniformColor", {}) : fill.failure();
        HostResult<std::shared_ptr<ColorInterface>> typed =
            colour ? QueryAs<ColorInterface>(*ObjectIn(colour.value())) : colour.failure();
        if (!typed) {
            return -1;
        }
        ColorInterface& c = *typed.value();
        HostResult<std::int32_t> red = c.RedValue();
        HostResult<std::int32_t> green = c.GreenValue();
        HostResult<std::int32_t> blue = c.BlueValue();
        if (!red || !green || !blue) {
            return -1;
        }
        count += red.value() == rgb[0] && green.value() == rgb[1] && blue.value() == rgb[2];
    }
}

TEST(BusFrozenHostTest, ASetCutShortByAFrozenHostCountsWhatIsKnownAndLeavesNoObject) {
    constexpr int kShapes = 300;
    // The write-back of this shape goes out to a host that has just stopped.
    constexpr int kStoppedAtShape = 214;
    constexpr int kTimeoutMs = 1000;
    DrawHostProgram host;
    ASSERT_TRUE(host.start(kShapes));
    const Watchdog watchdog(60, "the Set beside a stopped host");

    BusClassFactory bus(kTimeoutMs);
    Recorder recorder;
    RecordingClassFactory factory(bus, recorder);
    FakeExchangeEditor editor;
    ColorExchange exchange(factory, editor);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kGet).ok());
    editor.show(1, 2, 3);
    // A first Set shows where each write-back comes among the steps; the
    // next one takes the same steps.
    recorder.clear();
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kSet).ok());
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < recorder.log().size(); ++i) {
        if (recorder.log()[i].find("CopyAssign") != std::string::npos) {
            writes.push_back(i);
        }
    }
    ASSERT_EQ(writes.size(), std::size_t(kShapes));
    const std::size_t stopAt = writes[kStoppedAtShape - 1];
    recorder.clear();
    recorder.onEntry([&](std::size_t entry) {
        if (entry == stopAt) {
            host.signal(SIGSTOP);
        }
    });
    editor.show(200, 100, 50);
    const ExchangeStatus status = exchange.ExchangeColor(kFill, kSet);
    recorder.onEntry({});
    // Back in the event loop, as the window is, while the host is still
    // stopped: the exchange's releases go out.
    QCoreApplication::processEvents();
    host.signal(SIGCONT);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(ExchangeFailureMessage(kFill, kSet, status.failure(), exchange.lastProgress()),
              u"Setting the fill color stopped after 213 or 214 of 300 shapes: the drawing "
              u"application did not answer \"CopyAssign\" in time. The other shapes keep their "
              u"colors.\nFailed step: CopyAssign on the fill color (call by name).");

    // The late reply handed over the working colour once more. It is given
    // back as soon as the reply comes, without another click: only the
    // application is held.
    const HostCounts counts = HostDiagnosticsOnceAt(1, 1);
    EXPECT_EQ(counts.live, 1);
    EXPECT_EQ(counts.exported, 1);

    // The write that was not answered went through once the host went on.
    EXPECT_EQ(ShapesFilledWith({200, 100, 50}), kStoppedAtShape);
    EXPECT_EQ(ShapesFilledWith({1, 2, 3}), kShapes - kStoppedAtShape);
    // And the next click goes on as before.
    editor.show(7, 8, 9);
    ASSERT_TRUE(exchange.ExchangeColor(kFill, kGet).ok());
    EXPECT_EQ(editor.view.components, (std::array<std::u16string, 3>{u"200", u"100", u"50"}));
}

}  // namespace
}  // namespace tintwick::test
