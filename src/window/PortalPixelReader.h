#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>

#include "form/ScreenPixelReader.h"

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace tintwick {

// The desktop portal's colour pick (org.freedesktop.portal.Screenshot,
// PickColor), for sessions in which only the desktop may look at the screen
// (Wayland). The portal shows its own picking pointer; its answer comes as
// the Response signal of a request object.
//
// A portal that goes away before it answers (it crashed, or was restarted)
// ends the pick as cancelled, so that the next one can start. A portal that
// turns out to offer no colour pick (no Screenshot interface, or one too old
// for PickColor) makes the reader unavailable from then on, with the reason.
class PortalPixelReader final : public QObject, public ScreenPixelReader {
    Q_OBJECT

  public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";

    // Whether a portal is on the bus or can be started by it.
    static bool isPresent(const QDBusConnection& bus);

    explicit PortalPixelReader(QDBusConnection bus);
    ~PortalPixelReader() override;

    Mode mode() const override {
        return unavailableReason_.empty() ? Mode::Delegated : Mode::Unavailable;
    }
    std::u16string unavailableReason() const override { return unavailableReason_; }
    void pickElsewhere(std::function<void(std::optional<Rgb>)> done) override;

  private slots:
    void response(uint code, const QVariantMap& results);
    void portalGone();

  private:
    void listenTo(const QString& requestPath);
    void stopListening();
    void called(QDBusPendingCallWatcher* watcher);
    void finish(std::optional<Rgb> color);

    QDBusConnection bus_;
    std::function<void(std::optional<Rgb>)> done_;
    QString requestPath_;
    int requests_ = 0;
    QDBusServiceWatcher* portalWatcher_ = nullptr;
    std::u16string unavailableReason_;
};

}  // namespace tintwick
