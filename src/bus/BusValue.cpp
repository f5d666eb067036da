/*
 * Converts protocol values to the QVariants that Qt D-Bus marshals and back, and teaches Qt to
 * marshal one call argument as a structure. Encoding takes each alternative of BusValue; decoding
 * accepts just the types that encoding produces and answers nullopt to the rest. RegisterBusTypes
 * has to run before Qt is asked to marshal a BusArgument or a list of them.
 */
#include "bus/BusValue.h"

#include <QDBusMetaType>
#include <mutex>

#include "bus/BusNames.h"

namespace tintwick {

QVariant EncodeBusValue(const BusValue& value) {
    struct Visitor {
        // D-Bus has no empty value, so a zero byte stands for one. DecodeBusValue turns that byte
        // back into monostate and refuses a byte of 1, say.
        QVariant operator()(std::monostate) const { return QVariant::fromValue(uchar(0)); }
        QVariant operator()(bool b) const { return QVariant(b); }
        QVariant operator()(std::int32_t i) const { return QVariant(int(i)); }
        QVariant operator()(double d) const { return QVariant(d); }
        QVariant operator()(const std::u16string& s) const {
            return QVariant(QString::fromStdU16String(s));
        }
        QVariant operator()(const QDBusObjectPath& p) const { return QVariant::fromValue(p); }
    };
    return std::visit(Visitor{}, value);
}

std::optional<BusValue> DecodeBusValue(const QVariant& contents) {
    switch (contents.metaType().id()) {
        case QMetaType::Bool:
            return BusValue(contents.toBool());
        case QMetaType::Int:
            return BusValue(std::int32_t(contents.toInt()));
        case QMetaType::Double:
            return BusValue(contents.toDouble());
        case QMetaType::QString:
            return BusValue(contents.toString().toStdU16String());
        case QMetaType::UChar:
            if (contents.value<uchar>() == 0) {
                return BusValue(std::monostate{});
            }
            return std::nullopt;
        default:
            break;
    }
    // The id of QDBusObjectPath is assigned at run time and cannot be a case label, hence this
    // comparison after the switch.
    if (contents.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        const QDBusObjectPath path = contents.value<QDBusObjectPath>();
        if (path.path().isEmpty()) {
            return std::nullopt;
        }
        return BusValue(path);
    }
    return std::nullopt;
}

QDBusArgument& operator<<(QDBusArgument& out, const BusArgument& argument) {
    out.beginStructure();
    // The order of the fields is the wire order, b then v; operator>> must read them in the same
    // order.
    out << argument.byReference << argument.value;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, BusArgument& argument) {
    in.beginStructure();
    in >> argument.byReference >> argument.value;
    in.endStructure();
    return in;
}

void RegisterBusTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<BusArgument>();
        qDBusRegisterMetaType<BusArgumentList>();
    });
}

bool IsBusObjectPath(const QString& path) {
    // The host numbers its objects; anything else under the prefix (deeper
    // paths, names) is not one it handed out.
    const qsizetype prefix = qsizetype(sizeof(bus::kObjectPathPrefix) - 1);
    // The prefix length leaves out the literal's closing NUL. The bare prefix has no number and is
    // refused; the prefix plus "12" passes, and the prefix plus "12/3" fails at the slash.
    if (!path.startsWith(QLatin1String(bus::kObjectPathPrefix)) || path.size() == prefix) {
        return false;
    }
    for (qsizetype i = prefix; i < path.size(); ++i) {
        if (path[i] < QLatin1Char('0') || path[i] > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

}  // namespace tintwick
