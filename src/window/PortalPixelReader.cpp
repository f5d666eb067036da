#include "window/PortalPixelReader.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tintwick {
namespace {

constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenshot = "org.freedesktop.portal.Screenshot";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// The portal gives each channel as a double from 0 to 1.
std::int32_t Channel(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<std::int32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The colour of a successful response: "color", a structure of three doubles.
std::optional<Rgb> ColorOf(const QVariantMap& results) {
    const QVariant color = results.value(QStringLiteral("color"));
    if (!color.canConvert<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = color.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ddd)")) {
        return std::nullopt;
    }
    double red = 0;
    double green = 0;
    double blue = 0;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    return Rgb{Channel(red), Channel(green), Channel(blue)};
}

// Errors that say the portal has no colour pick at all, rather than that
// this one pick failed.
bool OffersNoPick(const QDBusError& error) {
    switch (error.type()) {
        case QDBusError::UnknownMethod:
        case QDBusError::UnknownInterface:
        case QDBusError::UnknownObject:
        case QDBusError::ServiceUnknown:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool PortalPixelReader::isPresent(const QDBusConnection& bus) {
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    const QString service = QString::fromLatin1(kService);
    return bus.interface()->isServiceRegistered(service).value() ||
           bus.interface()->activatableServiceNames().value().contains(service);
}

PortalPixelReader::PortalPixelReader(QDBusConnection bus) : bus_(std::move(bus)) {
    // Gone, or replaced by another process (xdg-desktop-portal --replace).
    portalWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(kService), bus_,
                                             QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(portalWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) {
                if (!oldOwner.isEmpty()) {
                    portalGone();
                }
            });
}

PortalPixelReader::~PortalPixelReader() {
    stopListening();
}

void PortalPixelReader::pickElsewhere(std::function<void(std::optional<Rgb>)> done) {
    if (done_) {
        done(std::nullopt);  // one pick at a time; the portal is showing it
        return;
    }
    done_ = std::move(done);
    // The request's path follows from the token, so the answer is listened
    // for before the call: a quick portal may answer before the call returns.
    const QString token = QStringLiteral("tintwick%1").arg(++requests_);
    QString sender = bus_.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0)
        .replace(QLatin1Char('.'), QLatin1Char('_'));
    listenTo(QStringLiteral("%1/request/%2/%3").arg(QLatin1String(kPath), sender, token));

    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kScreenshot),
        QStringLiteral("PickColor"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalPixelReader::called);
}

void PortalPixelReader::called(QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    if (!done_) {
        return;  // already answered
    }
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        if (OffersNoPick(reply.error())) {
            unavailableReason_ =
                u"Picking a color from the screen needs a desktop portal that offers it; "
                u"the one in this session does not.";
        }
        finish(std::nullopt);
        return;
    }
    // Older portals ignore the token and choose the path themselves.
    const QString path = reply.value().path();
    if (path != requestPath_) {
        listenTo(path);
    }
}

void PortalPixelReader::listenTo(const QString& requestPath) {
    stopListening();
    requestPath_ = requestPath;
    bus_.connect(QString::fromLatin1(kService), requestPath_, QString::fromLatin1(kRequest),
                 QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
}

void PortalPixelReader::stopListening() {
    if (!requestPath_.isEmpty()) {
        bus_.disconnect(QString::fromLatin1(kService), requestPath_, QString::fromLatin1(kRequest),
                        QStringLiteral("Response"), this, SLOT(response(uint, QVariantMap)));
        requestPath_.clear();
    }
}

void PortalPixelReader::response(uint code, const QVariantMap& results) {
    if (!done_) {
        return;
    }
    // 0 is success; 1 the user cancelled; 2 anything else.
    finish(code == 0 ? ColorOf(results) : std::nullopt);
}

void PortalPixelReader::portalGone() {
    // Its answer will never come; a portal started anew knows nothing of
    // this request.
    if (done_) {
        finish(std::nullopt);
    }
}

void PortalPixelReader::finish(std::optional<Rgb> color) {
    stopListening();
    auto done = std::exchange(done_, {});
    done(color);
}

}  // namespace tintwick
