/*
 * Answers a request for an automation object: it refuses unknown classes before touching the
 * connection, connects to LibreOffice if need be, and asks the new object for the wanted
 * interface, whose result it passes on.
 */
#include "libreoffice/OfficeClassFactory.h"

#include <string>

#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"
#include "libreoffice/OfficeObjects.h"

namespace tintwick {

HostResult<ObjectRef> OfficeClassFactory::createInstance(const Guid& classId,
                                                         const Guid& interfaceId) {
    if (classId != kApplicationClass && classId != kColorClass) {
        return HostFailure{NoClassReason(classId)};
    }
    std::u16string reason;
    if (!office_->connect(&reason)) {
        return HostFailure{std::move(reason)};
    }
    const ObjectRef object =
        classId == kApplicationClass ? MakeOfficeApplication(office_) : MakeOfficeColor(office_);
    return object->queryInterface(interfaceId);
}

}  // namespace tintwick
