/*
 * Serves the drawing application's objects to clients on the bus. The dispatcher passes messages
 * to handle, which sorts them by path: the root takes batched releases, the two class paths create
 * objects, and other paths are looked up in exports_ and go to the generic or typed handlers. An
 * object handed out gets a path for that client and a reference count, which Release lowers and
 * the client's departure cancels. exports_ leads from path to entry, paths_ from client and
 * pointer to path; they describe the same set and must change together.
 */
#include "bus/BusHostServer.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <utility>
#include <vector>

#include "bus/BusNames.h"
#include "bus/BusValue.h"
#include "host/HostIdentifiers.h"
#include "host/HostInterfaces.h"
#include "host/StandInClassFactory.h"

namespace tintwick {
namespace {

const QString kUnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");

constexpr std::u16string_view kForeignObject =
    u"the object does not belong to this drawing application.";

// The step stays empty because replyFailure sends just the reason and an error name chosen by
// hostGone. A refusal made here counts as an ordinary failure, not as a lost host.
HostFailure Refusal(std::u16string reason) {
    return HostFailure{{}, std::move(reason), false};
}

std::optional<Guid> GuidArgument(const QDBusMessage& call) {
    return ParseGuid(call.arguments().value(0).toString().toStdU16String());
}

}  // namespace

// Receives every call under the root path and hands it to the server on the
// server's own thread.
class BusHostServer::Dispatcher : public QDBusVirtualObject {
  public:
    explicit Dispatcher(BusHostServer& server) : server_(server) {}

    QString introspect(const QString&) const override { return {}; }

    // Returning true tells Qt that the message is taken, so Qt sends no error of its own; refusals
    // have to come from the server's handlers.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        server_.handle(message);
        return true;
    }

  private:
    BusHostServer& server_;
};

BusHostServer::BusHostServer(QDBusConnection connection, std::shared_ptr<ClassFactory> factory,
                             LiveObjectCount liveObjects, QObject* parent)
    : QObject(parent),
      connection_(std::move(connection)),
      factory_(std::move(factory)),
      liveObjects_(std::move(liveObjects)),
      dispatcher_(std::make_unique<Dispatcher>(*this)) {
    RegisterBusTypes();
}

// The count holds the host, so that it outlives the objects it made.
BusHostServer::BusHostServer(QDBusConnection connection, std::shared_ptr<DrawingHost> host,
                             QObject* parent)
    : BusHostServer(std::move(connection), std::make_shared<StandInClassFactory>(host),
                    [host] { return std::int64_t(host->liveObjectCount()); }, parent) {}

// Takes things down from the outside in: the names, the watch, the object tree, and the exports
// last, once their paths no longer take calls. Names and watch live on the bus and need a working
// connection; the tree is local and is removed without one.
BusHostServer::~BusHostServer() {
    if (connection_.isConnected()) {
        for (const QString& name : std::as_const(ownedNames_)) {
            connection_.interface()->unregisterService(name);
        }
        if (listening_) {
            connection_.disconnect(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                SLOT(nameOwnerChanged(QString, QString, QString)));
        }
    }
    if (registeredObjects_) {
        connection_.unregisterObject(QLatin1String(bus::kRootPath),
                                     QDBusConnection::UnregisterTree);
    }
    // The objects go before the host they are views of.
    exports_.clear();
}

// Can be called again after a failure: listening_, registeredObjects_ and ownedNames_ record what
// is done, and nothing is rolled back. If the application's name is won but the colour's is taken,
// the first stays owned and the next call tries just the second. error may be null.
bool BusHostServer::start(QString* error) {
    const auto fail = [error](QString text) {
        if (error) {
            *error = std::move(text);
        }
        return false;
    };
    if (!connection_.isConnected()) {
        return fail(QStringLiteral("not connected to the session bus: ") +
                    connection_.lastError().message());
    }
    // Clients that leave are noticed from the first call on: the watch is in
    // place before any name can be asked for.
    if (!listening_) {
        listening_ = connection_.connect(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
            SLOT(nameOwnerChanged(QString, QString, QString)));
        if (!listening_) {
            return fail(QStringLiteral("cannot watch the clients on the bus: ") +
                        connection_.lastError().message());
        }
    }
    // The paths come before the names, so a client that finds a name finds something behind it.
    // SubPath sends calls for the whole tree under the root to the one dispatcher, which is why
    // exporting an object needs no registration with Qt.
    if (!registeredObjects_) {
        registeredObjects_ = connection_.registerVirtualObject(
            QLatin1String(bus::kRootPath), dispatcher_.get(), QDBusConnection::SubPath);
        if (!registeredObjects_) {
            return fail(QStringLiteral("the object path %1 is already in use on this connection.")
                            .arg(QLatin1String(bus::kRootPath)));
        }
    }
    for (const Guid& classId : {kApplicationClass, kColorClass}) {
        const QString name = BusServiceName(classId);
        if (ownedNames_.contains(name)) {
            continue;
        }
        // Without queueing or replacement the name is either owned at once or refused: a second
        // server cannot wait behind the first or push it out.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> answer =
            connection_.interface()->registerService(
                name, QDBusConnectionInterface::DontQueueService,
                QDBusConnectionInterface::DontAllowReplacement);
        if (!answer.isValid()) {
            return fail(QStringLiteral("the bus refused the name %1: %2")
                            .arg(name, answer.error().message()));
        }
        if (answer.value() != QDBusConnectionInterface::ServiceRegistered) {
            return fail(
                QStringLiteral("the name %1 is already owned by another program.").arg(name));
        }
        ownedNames_.append(name);
    }
    return true;
}

std::int64_t BusHostServer::exportedObjectCount() const {
    return static_cast<std::int64_t>(exports_.size());
}

void BusHostServer::aboutToHandle(const QDBusMessage&) {}

// Well-known names changing hands are ignored, since exports belong to the unique name. ":1.7"
// with an empty new owner drops that client's exports; ":1.7" gaining an owner does nothing.
void BusHostServer::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
    // A unique name losing its owner is a client leaving the bus.
    if (name.startsWith(QLatin1Char(':')) && newOwner.isEmpty()) {
        dropClient(name);
    }
}

// --- dispatch -------------------------------------------------------------------

void BusHostServer::handle(const QDBusMessage& call) {
    aboutToHandle(call);
    if (call.type() != QDBusMessage::MethodCallMessage) {
        return;
    }
    const QString path = call.path();
    if (path == QLatin1String(bus::kRootPath)) {
        handleRoot(call);
        return;
    }
    static const QString kApplicationPath = BusClassPath(kApplicationClass);
    static const QString kColourPath = BusClassPath(kColorClass);
    if (path == kApplicationPath) {
        handleClass(call, kApplicationClass);
        return;
    }
    if (path == kColourPath) {
        handleClass(call, kColorClass);
        return;
    }
    const auto found = exports_.find(path);
    if (found == exports_.end()) {
        replyError(call, kUnknownObject, QStringLiteral("no such object."));
        return;
    }
    // Checked ahead of the handlers, so they can take the entry to be the caller's. On a received
    // call service() is the sender's unique name, which the bus fills in, not the client.
    if (found->second.client != call.service()) {
        replyError(call, kAccessDenied, QStringLiteral("the object belongs to another client."));
        return;
    }
    handleObject(call, path, found->second);
}

// Takes many releases in one message. Each listed path drops one reference, so a path listed twice
// drops two; unknown paths and those of other clients are passed over, and the call still
// succeeds.
void BusHostServer::handleRoot(const QDBusMessage& call) {
    if (call.interface() == QLatin1String(bus::kObjectInterface) &&
        call.member() == QLatin1String("Release") && call.signature() == QLatin1String("ao")) {
        const QList<QDBusObjectPath> paths =
            qdbus_cast<QList<QDBusObjectPath>>(call.arguments().value(0));
        for (const QDBusObjectPath& path : paths) {
            // A client releases only what it holds itself.
            const auto found = exports_.find(path.path());
            if (found != exports_.end() && found->second.client == call.service()) {
                release(path.path());
            }
        }
        reply(call);
        return;
    }
    replyError(call, kUnknownMethod, QStringLiteral("no such member or wrong arguments."));
}

// Serves both class paths. classId matters just to CreateInstance; Ping and Diagnostics answer
// alike on either path. Name and signature must both match, so CreateInstance with wrong arguments
// gets the same answer as an unknown member.
void BusHostServer::handleClass(const QDBusMessage& call, const Guid& classId) {
    const QString member = call.member();
    if (call.interface() != QLatin1String(bus::kFactoryInterface)) {
        replyError(call, kUnknownMethod, QStringLiteral("no such interface."));
        return;
    }
    if (member == QLatin1String("CreateInstance") && call.signature() == QLatin1String("s")) {
        const std::optional<Guid> interfaceId = GuidArgument(call);
        if (!interfaceId) {
            replyError(call, kInvalidArgs, QStringLiteral("not an interface identifier."));
            return;
        }
        HostResult<ObjectRef> created = factory_->createInstance(classId, *interfaceId);
        if (!created) {
            replyFailure(call, created.failure());
            return;
        }
        if (!created.value()) {
            replyFailure(call, Refusal(u"the drawing application gave no object."));
            return;
        }
        reply(
            call,
            {QVariant::fromValue(QDBusObjectPath(exportObject(call.service(), created.value())))});
        return;
    }
    if (member == QLatin1String("Ping") && call.signature().isEmpty()) {
        reply(call);
        return;
    }
    if (member == QLatin1String("Diagnostics") && call.signature().isEmpty()) {
        // The first number is -1 when no counter was given, which sets it apart from a count of 0.
        // The second counts exports, so one object held by two clients adds two.
        reply(call, {qint64(liveObjects_ ? liveObjects_() : -1), qint64(exportedObjectCount())});
        return;
    }
    replyError(call, kUnknownMethod, QStringLiteral("no such member or wrong arguments."));
}

// Splits calls by interface: the generic one serves objects and enumerators, the typed ones need
// an object. An enumerator's entry has a null object and is therefore refused here.
void BusHostServer::handleObject(const QDBusMessage& call, const QString& path, Export& entry) {
    if (call.interface() == QLatin1String(bus::kObjectInterface)) {
        handleGeneric(call, path, entry);
        return;
    }
    const std::optional<Guid> interfaceId = InterfaceOfBusName(call.interface());
    if (!interfaceId || !entry.object) {
        replyError(call, kUnknownMethod, QStringLiteral("no such interface."));
        return;
    }
    // A copy: the call may hand out or free objects, and with them this entry.
    const ObjectRef object = entry.object;
    handleTyped(call, *interfaceId, object);
}

// An entry is either an enumerator, which knows Next, or an object, which knows QueryInterface,
// Invoke and NewEnum; Release fits both and comes first. The entry must not be used after release,
// which may erase it, nor across a call into the host, so the pointer needed is copied out
// beforehand.
void BusHostServer::handleGeneric(const QDBusMessage& call, const QString& path, Export& entry) {
    const QString member = call.member();
    const QString signature = call.signature();
    if (member == QLatin1String("Release") && signature.isEmpty()) {
        release(path);
        reply(call);
        return;
    }
    if (entry.enumerator) {
        if (member == QLatin1String("Next") && signature.isEmpty()) {
            const std::shared_ptr<Enumerator> enumerator = entry.enumerator;
            HostResult<std::optional<Variant>> next = enumerator->Next();
            if (!next) {
                replyFailure(call, next.failure());
                return;
            }
            if (!next.value()) {
                reply(call, {false, QVariant::fromValue(QDBusVariant(EncodeBusValue({})))});
                return;
            }
            const Variant& item = *next.value();
            BusValue value;
            // An object goes out as a path on which the client now holds a reference; other values
            // are copied over. A null object takes neither way and leaves value at its default.
            if (const ObjectRef object = ObjectIn(item)) {
                value = QDBusObjectPath(exportObject(call.service(), object));
            } else {
                std::visit(
                    [&value](const auto& v) {
                        if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, ObjectRef>) {
                            value = v;
                        }
                    },
                    item);
            }
            reply(call, {true, QVariant::fromValue(QDBusVariant(EncodeBusValue(value)))});
            return;
        }
        replyError(call, kUnknownMethod, QStringLiteral("no such member or wrong arguments."));
        return;
    }
    const ObjectRef object = entry.object;
    if (member == QLatin1String("QueryInterface") && signature == QLatin1String("s")) {
        const std::optional<Guid> interfaceId = GuidArgument(call);
        if (!interfaceId) {
            replyError(call, kInvalidArgs, QStringLiteral("not an interface identifier."));
            return;
        }
        HostResult<ObjectRef> answer = object->queryInterface(*interfaceId);
        if (!answer) {
            replyFailure(call, answer.failure());
            return;
        }
        if (!answer.value()) {
            replyFailure(call, Refusal(u"the drawing application gave no object."));
            return;
        }
        // If the host answers with the very object that was asked, the client gets the path it
        // already has with the count one higher, and so owes one more release.
        reply(call,
              {QVariant::fromValue(QDBusObjectPath(exportObject(call.service(), answer.value())))});
        return;
    }
    if (member == QLatin1String("Invoke") && signature == QLatin1String("sa(bv)")) {
        handleInvoke(call, object);
        return;
    }
    if (member == QLatin1String("NewEnum") && signature.isEmpty()) {
        HostResult<std::shared_ptr<Enumerator>> opened = object->newEnum();
        if (!opened) {
            replyFailure(call, opened.failure());
            return;
        }
        if (!opened.value()) {
            replyFailure(call, Refusal(u"the drawing application gave no enumerator."));
            return;
        }
        const std::shared_ptr<Enumerator> enumerator = opened.value();
        // The enumerator is its own key and the object slot stays null. That is why ownObject
        // gives null for this path when a client passes it as an argument.
        const QString enumPath = exportFor(call.service(), enumerator.get(), nullptr, enumerator);
        reply(call, {QVariant::fromValue(QDBusObjectPath(enumPath))});
        return;
    }
    replyError(call, kUnknownMethod, QStringLiteral("no such member or wrong arguments."));
}

// Calls a member by name: decodes the bus arguments, runs the host object, and sends back the
// result with the by-reference arguments. An argument that cannot be decoded, or an object the
// client does not hold, ends the call before the host is asked for anything.
void BusHostServer::handleInvoke(const QDBusMessage& call, const ObjectRef& object) {
    const QString client = call.service();
    const std::u16string member = call.arguments().value(0).toString().toStdU16String();
    BusArgumentList received;
    call.arguments().value(1).value<QDBusArgument>() >> received;

    std::vector<Argument> arguments;
    arguments.reserve(std::size_t(received.size()));
    for (const BusArgument& argument : std::as_const(received)) {
        const std::optional<BusValue> value = DecodeBusValue(argument.value.variant());
        if (!value) {
            replyError(call, kInvalidArgs, QStringLiteral("an argument is not of a known type."));
            return;
        }
        Argument taken;
        taken.byReference = argument.byReference;
        if (const auto* path = std::get_if<QDBusObjectPath>(&*value)) {
            // Only objects this client holds can be named: never a path of
            // another client, never anything else on this host.
            taken.value = ownObject(client, path->path());
            if (!ObjectIn(taken.value)) {
                replyFailure(call, Refusal(std::u16string(kForeignObject)));
                return;
            }
        } else {
            std::visit(
                [&taken](const auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, QDBusObjectPath>) {
                        taken.value = v;
                    }
                },
                *value);
        }
        arguments.push_back(std::move(taken));
    }
    // The host works on this vector itself and may overwrite its elements; the by-reference ones
    // are read back from it below.
    HostResult<Variant> result = object->invoke(member, arguments);
    if (!result) {
        replyFailure(call, result.failure());
        return;
    }
    // An object in the result or in a by-reference argument is exported, which adds a reference
    // even when the client passed in that same object.
    const auto toBus = [&](const Variant& v) {
        BusValue value;
        if (const ObjectRef held = ObjectIn(v)) {
            value = QDBusObjectPath(exportObject(client, held));
        } else {
            std::visit(
                [&value](const auto& item) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(item)>, ObjectRef>) {
                        value = item;
                    }
                },
                v);
        }
        return EncodeBusValue(value);
    };
    // Holds just the by-reference arguments, in order but without their positions, so the client
    // has to match them up. With three arguments of which the first and third are by reference,
    // the list has two entries, and the second of them is the third argument.
    QVariantList byReference;
    for (const Argument& argument : arguments) {
        if (argument.byReference) {
            byReference.append(toBus(argument.value));
        }
    }
    reply(call, {QVariant::fromValue(QDBusVariant(toBus(result.value()))), byReference});
}

// Turns a call on a typed interface into a call of the matching C++ method. Each block casts the
// object to the interface asked for: an object without it gives a failure, while a member or
// signature that does not match gives an unknown-method error. The raw typed pointers stay valid
// because the caller holds an ObjectRef for the length of the call.
void BusHostServer::handleTyped(const QDBusMessage& call, const Guid& interfaceId,
                                const ObjectRef& object) {
    const QString member = call.member();
    const QString signature = call.signature();
    const QString client = call.service();
    const auto is = [&](const char* name, const char* expected = "") {
        return member == QLatin1String(name) && signature == QLatin1String(expected);
    };
    const auto status = [&](const HostStatus& s) {
        if (!s) {
            replyFailure(call, s.failure());
        } else {
            reply(call);
        }
    };
    const auto integer = [&](const HostResult<std::int32_t>& r) {
        if (!r) {
            replyFailure(call, r.failure());
        } else {
            reply(call, {int(r.value())});
        }
    };
    // Generic because the methods return pointers to different interface types, which exportObject
    // takes alike as ObjectRef.
    const auto objectReply = [&](const auto& r) {
        if (!r) {
            replyFailure(call, r.failure());
        } else if (!r.value()) {
            replyFailure(call, Refusal(u"the drawing application gave no object."));
        } else {
            reply(call, {QVariant::fromValue(QDBusObjectPath(exportObject(client, r.value())))});
        }
    };
    const auto refuseInterface = [&] {
        replyFailure(call, Refusal(u"the object does not answer the interface " +
                                   GuidText(interfaceId) + u"."));
    };
    const auto unknown = [&] {
        replyError(call, kUnknownMethod, QStringLiteral("no such member or wrong arguments."));
    };

    // The block returns on all its ways out, as do those after it, so control moves on just when
    // the identifier did not match.
    if (interfaceId == kApplicationInterface) {
        auto* typed = dynamic_cast<ApplicationInterface*>(object.get());
        if (!typed) {
            return refuseInterface();
        }
        if (is("StartSwitch", "b")) {
            return status(typed->StartSwitch(call.arguments().value(0).toBool()));
        }
        if (is("CurrentDocument")) {
            return objectReply(typed->CurrentDocument());
        }
        return unknown();
    }
    if (interfaceId == kDocumentInterface) {
        auto* typed = dynamic_cast<DocumentInterface*>(object.get());
        if (!typed) {
            return refuseInterface();
        }
        if (is("SelectedShapes")) {
            return objectReply(typed->SelectedShapes());
        }
        if (is("SelectionShape")) {
            return objectReply(typed->SelectionShape());
        }
        return unknown();
    }
    if (interfaceId == kShapeCollectionInterface) {
        auto* typed = dynamic_cast<ShapeCollectionInterface*>(object.get());
        if (!typed) {
            return refuseInterface();
        }
        if (is("ShapeCount")) {
            return integer(typed->ShapeCount());
        }
        return unknown();
    }
    if (interfaceId == kShapeInterface) {
        auto* typed = dynamic_cast<ShapeInterface*>(object.get());
        if (!typed) {
            return refuseInterface();
        }
        if (is("ShapeFill")) {
            return objectReply(typed->ShapeFill());
        }
        if (is("ShapeOutline")) {
            return objectReply(typed->ShapeOutline());
        }
        return unknown();
    }
    if (interfaceId == kFillInterface) {
        auto* typed = dynamic_cast<FillInterface*>(object.get());
        if (!typed) {
            return refuseInterface();
        }
        if (is("FillKind")) {
            return integer(typed->FillKind());
        }
        if (is("FillColor")) {
            return objectReply(typed->FillColor());
        }
        return unknown();
    }
    if (interfaceId == kOutlineInterface) {
        auto* typed = dynamic_cast<OutlineInterface*>(object.get());
        if (!typed) {
            return refuseInterface();
        }
        if (is("OutlineKind")) {
            return integer(typed->OutlineKind());
        }
        if (is("OutlineColor")) {
            return objectReply(typed->OutlineColor());
        }
        return unknown();
    }
    // What is left is the colour interface.
    auto* typed = dynamic_cast<ColorInterface*>(object.get());
    if (!typed) {
        return refuseInterface();
    }
    using Conversion = HostStatus (ColorInterface::*)();
    struct Named {
        const char* name;
        Conversion run;
    };
    // These conversions take no argument and return a status, so a table of names and member
    // pointers serves them all; another of that shape needs just a row here.
    static constexpr Named kNoArgument[] = {
        {"ToRGB", &ColorInterface::ToRGB},   {"ToCMYK", &ColorInterface::ToCMYK},
        {"ToCMY", &ColorInterface::ToCMY},   {"ToHSB", &ColorInterface::ToHSB},
        {"ToHLS", &ColorInterface::ToHLS},   {"ToBW", &ColorInterface::ToBW},
        {"ToGray", &ColorInterface::ToGray}, {"ToYIQ", &ColorInterface::ToYIQ},
        {"ToLab", &ColorInterface::ToLab},
    };
    for (const Named& named : kNoArgument) {
        if (is(named.name)) {
            return status((typed->*named.run)());
        }
    }
    if (is("ModelCode")) {
        return integer(typed->ModelCode());
    }
    if (is("RedValue")) {
        return integer(typed->RedValue());
    }
    if (is("GreenValue")) {
        return integer(typed->GreenValue());
    }
    if (is("BlueValue")) {
        return integer(typed->BlueValue());
    }
    if (is("SetRGB", "iii")) {
        const QVariantList a = call.arguments();
        return status(typed->SetRGB(a.value(0).toInt(), a.value(1).toInt(), a.value(2).toInt()));
    }
    if (is("CopyFrom", "o")) {
        const ObjectRef other =
            ownObject(client, call.arguments().value(0).value<QDBusObjectPath>().path());
        auto* colour = dynamic_cast<ColorInterface*>(other.get());
        // One check covers three cases: a path the client does not hold and an enumerator's path,
        // where other is null, and a held object that is not a colour. other also keeps the source
        // alive during the copy.
        if (!colour) {
            return replyFailure(call, Refusal(std::u16string(kForeignObject)));
        }
        return status(typed->CopyFrom(*colour));
    }
    return unknown();
}

// --- references -------------------------------------------------------------------

QString BusHostServer::exportFor(const QString& client, const void* key, ObjectRef object,
                                 std::shared_ptr<Enumerator> enumerator) {
    // Finds or makes the client's path for a key. A first export gets a new path with one
    // reference; exporting the same object to the same client again returns that path with the
    // count at 2, and the client then owes two releases. Another client has its own table and gets
    // a different path.
    QHash<const void*, QString>& held = paths_[client];
    const auto known = held.constFind(key);
    if (known != held.constEnd()) {
        ++exports_[known.value()].references;
        return known.value();
    }
    // The number is not given back on release, so a late call to a freed path finds no object
    // instead of a newer one.
    QString path = QLatin1String(bus::kObjectPathPrefix) + QString::number(nextPath_++);
    Export entry;
    entry.client = client;
    entry.key = key;
    // The entry shares ownership of the object, so the address used as key cannot pass to another
    // object while the key is listed.
    entry.object = std::move(object);
    entry.enumerator = std::move(enumerator);
    entry.references = 1;
    exports_.emplace(path, std::move(entry));
    held.insert(key, path);
    return path;
}

// The cast to HostObject comes before the pointer becomes a plain address, so one object has one
// key whichever interface it was returned through.
QString BusHostServer::exportObject(const QString& client, const ObjectRef& object) {
    return exportFor(client, static_cast<const HostObject*>(object.get()), object, nullptr);
}

// Drops one reference; an unknown path is ignored. From a count of 2 the first call leaves 1 and
// returns. The second reaches 0 and removes the key from the client's table, the table itself if
// that was its last key, and then the entry.
void BusHostServer::release(const QString& path) {
    const auto found = exports_.find(path);
    if (found == exports_.end() || --found->second.references > 0) {
        return;
    }
    const QString client = found->second.client;
    auto held = paths_.find(client);
    if (held != paths_.end()) {
        held->remove(found->second.key);
        if (held->isEmpty()) {
            paths_.erase(held);
        }
    }
    // Moved out first: freeing a host object must not run inside the map.
    Export gone = std::move(found->second);
    // gone is destroyed on return, when both maps already agree that the path no longer exists.
    exports_.erase(found);
}

// Ends a client's exports whatever their counts, since a client that has left can send no more
// releases. One that holds nothing has no table and needs no work.
void BusHostServer::dropClient(const QString& client) {
    const auto held = paths_.find(client);
    if (held == paths_.end()) {
        return;
    }
    // Collects the entries so that the host objects are freed on return, after both maps are up to
    // date.
    std::vector<Export> gone;
    for (const QString& path : std::as_const(*held)) {
        const auto found = exports_.find(path);
        if (found != exports_.end()) {
            gone.push_back(std::move(found->second));
            exports_.erase(found);
        }
    }
    paths_.erase(held);
}

// Gives the object behind a path if this client holds it, and null for an unknown path, another
// client's path or an enumerator's. Path arguments of Invoke and CopyFrom are resolved here, and
// the caller has to check for null.
ObjectRef BusHostServer::ownObject(const QString& client, const QString& path) const {
    const auto found = exports_.find(path);
    if (found == exports_.end() || found->second.client != client) {
        return nullptr;
    }
    return found->second.object;
}

// --- replies -------------------------------------------------------------------------

void BusHostServer::reply(const QDBusMessage& call, const QVariantList& arguments) {
    // A caller that set the no-reply flag gets no message, though the work has been done all the
    // same.
    if (call.isReplyRequired()) {
        connection_.send(call.createReply(arguments));
    }
}

void BusHostServer::replyError(const QDBusMessage& call, const QString& name, const QString& text) {
    if (call.isReplyRequired()) {
        connection_.send(call.createErrorReply(name, text));
    }
}

// The error name carries hostGone, so that a client can tell a lost host from a refusal; the
// failure's step is not sent. An empty reason is replaced so that the error still has a text.
void BusHostServer::replyFailure(const QDBusMessage& call, const HostFailure& failure) {
    replyError(call, QLatin1String(failure.hostGone ? bus::kErrorHostGone : bus::kErrorFailed),
               failure.reason.empty() ? QStringLiteral("the drawing application gave no reason.")
                                      : QString::fromStdU16String(failure.reason));
}

}  // namespace tintwick
