#include "standin/StandInClassFactory.h"

#include <string>

#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"
#include "standin/StandInObjects.h"

namespace tintwick {

HostResult<ObjectRef> StandInClassFactory::createInstance(const Guid& classId,
                                                          const Guid& interfaceId) {
    // Held to the end of the call, so the host cannot go away between the check and the making of
    // the object.
    const std::shared_ptr<DrawingHost> host = host_.lock();
    if (!host) {
        return HostFailure{std::u16string(kUnreachableReason)};
    }
    ObjectRef object;
    if (classId == kApplicationClass) {
        object = MakeStandInApplication(host);
    } else if (classId == kColorClass) {
        object = MakeStandInColor(host);
    } else {
        return HostFailure{NoClassReason(classId)};
    }
    return object->queryInterface(interfaceId);
}

}  // namespace tintwick
