#include "bus/client/BusReleaseQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "bus/protocol/BusNames.h"

namespace tintwick {
namespace {

struct Waiting {
    std::shared_ptr<BusConnection> connection;
    std::string uniqueName;
    std::vector<std::string> paths;
};

// All on the thread that runs the exchange. A child of the application
// object, so that the connections it keeps go with the application and not
// at the program's exit, after the application.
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

void BusReleaseQueue::add(const std::shared_ptr<BusConnection>& connection,
                          const std::string& uniqueName, const std::string& path) {
    // Never without the application object: nothing would send them. The
    // host frees a departed client's objects.
    Queue* waiting = TheQueue();
    if (!waiting || !connection->isOpen()) {
        return;
    }
    Queue& queue = *waiting;
    Waiting* batch = nullptr;
    for (Waiting& b : queue.batches) {
        if (b.connection == connection && b.uniqueName == uniqueName) {
            batch = &b;
            break;
        }
    }
    if (!batch) {
        queue.batches.push_back(Waiting{connection, uniqueName, {}});
        batch = &queue.batches.back();
    }
    batch->paths.push_back(path);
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
        if (!batch.connection->isOpen() || batch.paths.empty()) {
            continue;
        }
        BusMessage message = batch.connection->newCall(batch.uniqueName, bus::kRootPath,
                                                       bus::kObjectInterface, "Release");
        bool built = message && message.open('a', "o");
        for (const std::string& path : batch.paths) {
            built = built && message.addPath(path);
        }
        built = built && message.close();
        if (built) {
            sd_bus_message_set_expect_reply(message.get(), 0);
            batch.connection->send(message);
        }
        // Whatever the bus sent meanwhile is read off here, so that it does
        // not pile up between exchanges.
        batch.connection->drain();
    }
}

}  // namespace tintwick
