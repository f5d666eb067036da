#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "host/ClassFactory.h"
#include "host/DrawingHost.h"
#include "host/HostObject.h"

namespace tintwick {

// Serves a drawing host's automation objects on a bus connection (the
// protocol is described in BusNames.h). It owns the two class names, hands
// each client objects under paths of its own, counts the client's references
// and frees them on Release or when the client leaves the bus. The objects'
// behaviour is that of whatever host made them; this class only carries it.
class BusHostServer : public QObject {
    Q_OBJECT

  public:
    // How many automation objects the host has alive, for Diagnostics.
    using LiveObjectCount = std::function<std::int64_t()>;

    // Serves the objects that `factory` creates.
    BusHostServer(QDBusConnection connection, std::shared_ptr<ClassFactory> factory,
                  LiveObjectCount liveObjects, QObject* parent = nullptr);
    // Serves the stand-in host's objects.
    BusHostServer(QDBusConnection connection, std::shared_ptr<DrawingHost> host,
                  QObject* parent = nullptr);
    ~BusHostServer() override;

    // Registers the objects and takes both well-known names. False, with a
    // one-line reason in *error, when the bus refuses (e.g. a name is taken).
    bool start(QString* error);
    // Objects currently handed out to clients and not released.
    std::int64_t exportedObjectCount() const;

  protected:
    // Runs before each incoming call is handled, on the thread that handles
    // it. Does nothing here; a host program may watch the calls.
    virtual void aboutToHandle(const QDBusMessage& call);

  private Q_SLOTS:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

  private:
    class Dispatcher;
    friend class Dispatcher;

    // One object handed to one client.
    struct Export {
        QString client;
        const void* key = nullptr;               // the object or enumerator itself
        ObjectRef object;                        // or
        std::shared_ptr<Enumerator> enumerator;  // for an enumerator
        std::int64_t references = 0;
    };

    void handle(const QDBusMessage& call);
    void handleRoot(const QDBusMessage& call);
    void handleClass(const QDBusMessage& call, const Guid& classId);
    void handleObject(const QDBusMessage& call, const QString& path, Export& entry);
    void handleGeneric(const QDBusMessage& call, const QString& path, Export& entry);
    void handleTyped(const QDBusMessage& call, const Guid& interfaceId, const ObjectRef& object);
    void handleInvoke(const QDBusMessage& call, const ObjectRef& object);

    // The path standing for `key` for this client, made when there is none;
    // one more reference either way.
    QString exportFor(const QString& client, const void* key, ObjectRef object,
                      std::shared_ptr<Enumerator> enumerator);
    QString exportObject(const QString& client, const ObjectRef& object);
    void release(const QString& path);
    void dropClient(const QString& client);
    // An object this client holds under `path`; null for anything else.
    ObjectRef ownObject(const QString& client, const QString& path) const;

    void reply(const QDBusMessage& call, const QVariantList& arguments = {});
    void replyError(const QDBusMessage& call, const QString& name, const QString& text);
    void replyFailure(const QDBusMessage& call, const HostFailure& failure);

    QDBusConnection connection_;
    std::shared_ptr<ClassFactory> factory_;
    LiveObjectCount liveObjects_;
    std::unique_ptr<Dispatcher> dispatcher_;
    bool registeredObjects_ = false;
    bool listening_ = false;
    QStringList ownedNames_;

    std::unordered_map<QString, Export> exports_;
    // Per client: the path of each object it holds, so that the same object
    // handed out twice keeps one path.
    QHash<QString, QHash<const void*, QString>> paths_;
    std::uint64_t nextPath_ = 1;
};

}  // namespace tintwick
