#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "form/ScreenPixelReader.h"

class QDBusPendingCallWatcher;

namespace tintwick {

// The desktop portal's colour pick (org.freedesktop.portal.Screenshot,
// PickColor), for sessions in which only the desktop may look at the screen
// (Wayland). The portal shows its own picking pointer; its answer comes as
// the Response signal of a request object.
class PortalPixelReader final : public QObject, public ScreenPixelReader {
    Q_OBJECT

  public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";

    // Whether a portal is on the bus or can be started by it.
    static bool isPresent(const QDBusConnection& bus);

    explicit PortalPixelReader(QDBusConnection bus);
    ~PortalPixelReader() override;

    Mode mode() const override { return Mode::Delegated; }
    void pickElsewhere(std::function<void(std::optional<Rgb>)> done) override;

  private slots:
    void response(uint code, const QVariantMap& results);

  private:
    void listenTo(const QString& requestPath);
    void stopListening();
    void called(QDBusPendingCallWatcher* watcher);
    void finish(std::optional<Rgb> color);

    QDBusConnection bus_;
    std::function<void(std::optional<Rgb>)> done_;
    QString requestPath_;
    int requests_ = 0;
};

}  // namespace tintwick
