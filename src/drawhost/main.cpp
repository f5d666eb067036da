#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "bus/server/BusHostServer.h"
#include "bus/server/TerminationSignals.h"
#include "drawhost/BuiltInScene.h"
#include "drawhost/DrawHostOptions.h"
#include "drawhost/DrawHostWindow.h"
#include "drawhost/SceneLoader.h"
#include "messagetext/MessageText.h"
#include "standin/DrawingHost.h"
#include "standin/StandInClassFactory.h"
#include "window/ToolkitStart.h"

namespace {

int Fail(const QString& message, int code) {
    std::fprintf(stderr, "tintwick-drawhost: %s\n", qPrintable(tintwick::OneLine(message)));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Every argument is the program's own. The toolkit gets none of them, so
    // that a file name such as "-reverse" cannot switch on one of its options.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const tintwick::DrawHostOptions options = tintwick::ParseDrawHostOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(tintwick::DrawHostUsage()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        return Fail(options.error, 2);
    }

    // The scene is read before any window exists, so a bad file is reported
    // even where there is no display.
    tintwick::Scene scene;
    if (options.scene) {
        tintwick::SceneResult result = tintwick::SceneLoader::readFile(*options.scene);
        if (!result.scene) {
            return Fail(result.error, 1);
        }
        scene = std::move(*result.scene);
    } else {
        scene = tintwick::BuiltInScene();
    }

    tintwick::ToolkitStart toolkit(argc > 0 ? argv[0] : nullptr, "tintwick-drawhost");
    if (!toolkit.problem().empty()) {
        return Fail(QString::fromStdString(toolkit.problem()), 1);
    }
    QApplication app(toolkit.argc(), toolkit.argv());
    QApplication::setApplicationName(QStringLiteral("tintwick-drawhost"));
    tintwick::QuitOnTerminationSignals(app);

    auto host = std::make_shared<tintwick::DrawingHost>();
    tintwick::SceneLoader::apply(scene, *host);

    // Offered on the bus before the window shows, so that a host that cannot
    // serve ends without a window flashing up.
    std::unique_ptr<tintwick::BusHostServer> server;
    if (!options.noBus) {
        server = std::make_unique<tintwick::BusHostServer>(
            std::make_shared<tintwick::StandInClassFactory>(host),
            [host] { return std::int64_t(host->liveObjectCount()); });
        QString error;
        if (!server->start(&error)) {
            return Fail(error, 1);
        }
    }

    tintwick::DrawHostWindow window(host);
    // At the left of the screen, so that Tintwick's small window fits to its right.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(screen->availableGeometry().topLeft());
    }
    window.show();
    host->setVisible(true);
    return app.exec();
}
