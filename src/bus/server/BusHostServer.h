#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "automation/ClassFactory.h"
#include "automation/HostObject.h"
#include "bus/protocol/BusMessage.h"

class QTimer;

namespace tintwick {

class BusDirectListener;
class BusServerConnection;

// How a server offers itself.
struct BusServerOptions {
    // Offer a direct connection; without one, clients talk over the bus.
    bool offerDirect = true;
    // Listen in the abstract namespace even where there is a runtime folder.
    bool abstractSocket = false;
    // The user whose clients may connect directly; this process's own unless
    // a test says otherwise.
    std::optional<uid_t> allowedUser;
};

// Serves a drawing application's automation objects (the protocol is
// described in docs/bus-protocol.md): on the session bus, where it owns the two class
// names, and on direct connections from clients of the same user, whose
// address it offers on the bus. It hands each client objects under paths of
// its own, counts the client's references and frees them on Release or when
// the client leaves (its bus name goes, or its direct connection closes).
// The objects come from the class factory and behave as the model they come
// from; this class only carries them. Everything runs on the thread that
// owns the server, from its event loop.
//
// When the session bus goes away (it was restarted, say), the direct
// connections serve on, and the server connects to the bus again, at the
// address it first used, and takes its names again, trying anew with a
// growing pause until a bus answers there, without ever waiting for one.
class BusHostServer : public QObject {
    Q_OBJECT

  public:
    // Serves the objects `factory` creates. `liveObjects` tells how many of
    // the model's automation objects are alive (Diagnostics), -1 when left out.
    BusHostServer(std::shared_ptr<ClassFactory> factory,
                  std::function<std::int64_t()> liveObjects = {}, BusServerOptions options = {},
                  QObject* parent = nullptr);
    ~BusHostServer() override;

    // Connects to the session bus, takes both class names and starts
    // listening for direct connections. False, with a one-line reason in
    // *error, when that cannot be done (e.g. a name is taken).
    bool start(QString* error);
    // Serves one direct connection made elsewhere (a socket pair's end,
    // say), as if its client had connected; the server takes the socket.
    void serve(int fd);
    // Objects currently handed out to clients and not released.
    std::int64_t exportedObjectCount() const;
    // Where direct connections are taken; empty when none are offered.
    std::string directAddress() const;
    // Direct clients turned away because they run as another user.
    int refusedClientCount() const;

  protected:
    // Runs before each incoming call is handled, with the call's member
    // and, for a by-name call, the member invoked. Does nothing here; a host
    // program may watch the calls.
    virtual void aboutToHandle(std::string_view member, std::string_view invoked);

  private:
    // One object handed to one client.
    struct Export {
        std::string client;
        const void* key = nullptr;               // the object or enumerator itself
        ObjectRef object;                        // or
        std::shared_ptr<Enumerator> enumerator;  // for an enumerator
        std::int64_t references = 0;
    };

    // Makes `bus` the session connection, handled by this server.
    void attachSession(sd_bus* bus);
    // Whether the server owns both names on a session bus now.
    bool ownsNames() const { return session_ && namesPending_ == 0; }
    // The session bus went away: its clients are gone with it.
    void sessionLost();
    void scheduleReconnect();
    // Connects to the bus again; every step that needs the bus's answer is
    // taken when the answer arrives.
    void reconnect();
    static int nameAnswered(sd_bus_message* reply, void* userdata, sd_bus_error* error);
    // Gives up a session connection whose names could not all be taken.
    void abandonSession();
    static int ownerChanged(sd_bus_message* message, void* userdata, sd_bus_error* error);

    bool handle(BusServerConnection& from, BusMessage& call);
    void handleRoot(BusMessage& call, const std::string& client);
    void handleClass(BusMessage& call, const std::string& client, const Guid& classId);
    void handleObject(BusMessage& call, const std::string& client, const std::string& path,
                      Export& entry);
    void handleGeneric(BusMessage& call, const std::string& client, const std::string& path,
                       Export& entry);
    void handleTyped(BusMessage& call, const std::string& client, const Guid& interfaceId,
                     const ObjectRef& object);
    void handleInvoke(BusMessage& call, const std::string& client, const ObjectRef& object);

    // The introspection XML of a path as this client sees it; nullopt for a
    // path it may not call, which is refused as for any other call.
    std::optional<std::string> introspection(std::string_view path,
                                             const std::string& client) const;

    // The path standing for `key` for this client, made when there is none;
    // one more reference either way.
    std::string exportFor(const std::string& client, const void* key, ObjectRef object,
                          std::shared_ptr<Enumerator> enumerator);
    std::string exportObject(const std::string& client, const ObjectRef& object);
    void release(const std::string& path);
    void dropClient(const std::string& client);
    // An object this client holds under `path`; null for anything else.
    ObjectRef ownObject(const std::string& client, const std::string& path) const;

    std::shared_ptr<ClassFactory> factory_;
    std::function<std::int64_t()> liveObjects_;
    BusServerOptions options_;
    BusServerConnection* session_ = nullptr;
    BusDirectListener* listener_ = nullptr;
    sd_bus_slot* ownerWatch_ = nullptr;
    // Names asked for on the session bus and not granted yet.
    int namesPending_ = 0;
    QTimer* reconnectTimer_ = nullptr;
    int reconnectDelayMs_;
    std::uint64_t nextDirectClient_ = 1;

    std::unordered_map<std::string, Export> exports_;
    // Per client: the path of each object it holds, so that the same object
    // handed out twice keeps one path.
    std::unordered_map<std::string, std::unordered_map<const void*, std::string>> paths_;
    std::uint64_t nextPath_ = 1;
};

}  // namespace tintwick
