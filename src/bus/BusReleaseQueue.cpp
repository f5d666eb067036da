#include "bus/BusReleaseQueue.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "bus/BusNames.h"

namespace tintwick {
namespace {

struct Waiting {
    QDBusConnection connection;
    QString uniqueName;
    QList<QDBusObjectPath> paths;
};

// All on the thread that runs the exchange. A child of the application
// object, so that the connections it keeps go with the application and not
// at the program's exit, after the bus machinery.
class Queue : public QObject {
  public:
    using QObject::QObject;
    std::vector<Waiting> batches;
    int count = 0;
    bool flushPosted = false;
};

QPointer<Queue>& TheQueuePointer() {
    static QPointer<Queue> queue;
    return queue;
}

Queue* TheQueue() {
    QPointer<Queue>& queue = TheQueuePointer();
    if (!queue && QCoreApplication::instance()) {
        queue = new Queue(QCoreApplication::instance());
    }
    return queue.data();
}

}  // namespace

void BusReleaseQueue::add(const QDBusConnection& connection, const QString& uniqueName,
                          const QString& path) {
    // Never after the application object is gone: the connection's machinery
    // may be torn down already. The host frees a departed client's objects.
    Queue* waiting = TheQueue();
    if (!waiting || !connection.isConnected()) {
        return;
    }
    Queue& queue = *waiting;
    Waiting* batch = nullptr;
    for (Waiting& b : queue.batches) {
        if (b.uniqueName == uniqueName && b.connection.name() == connection.name()) {
            batch = &b;
            break;
        }
    }
    if (!batch) {
        queue.batches.push_back(Waiting{connection, uniqueName, {}});
        batch = &queue.batches.back();
    }
    batch->paths.append(QDBusObjectPath(path));
    ++queue.count;
    if (queue.count >= kMaxWaiting) {
        flush();
        return;
    }
    if (!queue.flushPosted) {
        queue.flushPosted = true;
        QTimer::singleShot(0, waiting, [] {
            if (Queue* q = TheQueuePointer().data()) {
                q->flushPosted = false;
            }
            flush();
        });
    }
}

void BusReleaseQueue::flush() {
    Queue* waiting = TheQueuePointer().data();
    if (!waiting) {
        return;
    }
    Queue& queue = *waiting;
    std::vector<Waiting> batches;
    batches.swap(queue.batches);
    queue.count = 0;
    for (const Waiting& batch : batches) {
        if (!batch.connection.isConnected() || batch.paths.isEmpty()) {
            continue;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(
            batch.uniqueName, QLatin1String(bus::kRootPath), QLatin1String(bus::kObjectInterface),
            QStringLiteral("Release"));
        message << QVariant::fromValue(batch.paths);
        message.setAutoStartService(false);
        batch.connection.send(message);
    }
}

}  // namespace tintwick
