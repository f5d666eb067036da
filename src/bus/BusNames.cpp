#include "bus/BusNames.h"

#include <array>

#include "host/HostIdentifiers.h"

namespace tintwick {
namespace {

// A name element from an identifier: the hex digits with underscores for the
// hyphens, after a letter, since an element may not start with a digit and
// may hold neither braces nor hyphens.
QString Element(char prefix, const Guid& id) {
    QString text = QString::fromStdU16String(GuidText(id));
    text = text.mid(1, text.size() - 2);
    text.replace(QLatin1Char('-'), QLatin1Char('_'));
    return QLatin1Char(prefix) + text;
}

constexpr std::array<Guid, 7> kTypedInterfaces = {
    kApplicationInterface, kDocumentInterface, kShapeCollectionInterface, kShapeInterface,
    kFillInterface,        kOutlineInterface,  kColorInterface,
};

}  // namespace

QString BusServiceName(const Guid& classId) {
    return QStringLiteral("org.tintwick.Class.") + Element('C', classId);
}

QString BusClassPath(const Guid& classId) {
    return QStringLiteral("/org/tintwick/Class/") + Element('C', classId);
}

QString BusInterfaceName(const Guid& interfaceId) {
    // Named on every typed call: the seven known names are built once.
    static const std::array<QString, kTypedInterfaces.size()> kKnown = [] {
        std::array<QString, kTypedInterfaces.size()> names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            names[i] =
                QStringLiteral("org.tintwick.Interface.") + Element('I', kTypedInterfaces[i]);
        }
        return names;
    }();
    for (std::size_t i = 0; i < kKnown.size(); ++i) {
        if (kTypedInterfaces[i] == interfaceId) {
            return kKnown[i];
        }
    }
    return QStringLiteral("org.tintwick.Interface.") + Element('I', interfaceId);
}

std::optional<Guid> InterfaceOfBusName(const QString& busInterface) {
    for (const Guid& id : kTypedInterfaces) {
        if (busInterface == BusInterfaceName(id)) {
            return id;
        }
    }
    return std::nullopt;
}

}  // namespace tintwick
