#include "bus/client/BusReleaseQueue.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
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

// Reads a connection from the event loop whenever something arrives on it,
// as long as a late reply is awaited there. It holds the connection, so that
// the socket it watches stays open while it watches.
class LateReplyWatch : public QObject {
  public:
    LateReplyWatch(std::shared_ptr<BusConnection> connection, QObject* parent)
        : QObject(parent),
          connection(std::move(connection)),
          notifier_(new QSocketNotifier(sd_bus_get_fd(this->connection->get()),
                                        QSocketNotifier::Read, this)) {
        QObject::connect(notifier_, &QSocketNotifier::activated, this, &LateReplyWatch::read);
    }
    ~LateReplyWatch() override {
        // Before the connection, and with it the socket, may go.
        delete notifier_;
    }

    const std::shared_ptr<BusConnection> connection;
    bool finished = false;

  private:
    void read() {
        connection->drain();
        if (!connection->isOpen() || !connection->awaitsLateReply()) {
            finished = true;
            notifier_->setEnabled(false);
            deleteLater();
        }
    }

    QSocketNotifier* notifier_;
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
    std::vector<QPointer<LateReplyWatch>> watches;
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

// The object paths of the values from where `message` is read to the end
// of the current container, in order.
void CollectPaths(BusMessage& message, std::vector<std::string>& paths, int depth) {
    // As deep as a message can nest, so a peer cannot make this recurse further.
    constexpr int kMaxDepth = 64;
    for (;;) {
        std::string contents;
        const char type = message.peek(&contents);
        if (type == '\0') {
            return;
        }
        if (type == 'o') {
            std::string path;
            if (!message.readPath(path)) {
                return;
            }
            paths.push_back(std::move(path));
        } else if ((type == 'v' || type == 'a' || type == 'r' || type == 'e') &&
                   depth < kMaxDepth) {
            if (!message.enter(type, contents.c_str())) {
                return;
            }
            CollectPaths(message, paths, depth + 1);
            if (!message.exit()) {
                return;
            }
        } else if (!message.skipNext()) {
            return;
        }
    }
}

}  // namespace

void BusReleaseQueue::addEveryPathIn(const std::shared_ptr<BusConnection>& connection,
                                     const std::string& uniqueName, BusMessage& reply) {
    std::vector<std::string> paths;
    if (reply.rewind()) {
        CollectPaths(reply, paths, 0);
    }
    for (const std::string& path : paths) {
        add(connection, uniqueName, path);
    }
}

void BusReleaseQueue::releaseLateReplies(const std::shared_ptr<BusConnection>& connection) {
    const std::weak_ptr<BusConnection> weak = connection;
    connection->onLateReply([weak](BusMessage& reply) {
        if (const std::shared_ptr<BusConnection> on = weak.lock()) {
            // Over the bus, the reply came from the one the call went to.
            addEveryPathIn(on, on->direct() ? std::string() : std::string(reply.sender()), reply);
        }
    });
}

void BusReleaseQueue::watchForLateReplies(const std::shared_ptr<BusConnection>& connection) {
    Queue* queue = TheQueue();
    if (!queue || !connection->isOpen() || !connection->awaitsLateReply() ||
        sd_bus_get_fd(connection->get()) < 0) {
        return;
    }
    std::erase_if(queue->watches,
                  [](const QPointer<LateReplyWatch>& watch) { return !watch || watch->finished; });
    for (const QPointer<LateReplyWatch>& watch : queue->watches) {
        if (watch->connection == connection) {
            return;
        }
    }
    queue->watches.emplace_back(new LateReplyWatch(connection, queue));
}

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
