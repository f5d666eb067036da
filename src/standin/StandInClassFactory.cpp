#include "standin/StandInClassFactory.h"

#include <string>

#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"
#include "standin/StandInObjects.h"

namespace tintwick {

HostResult<ObjectRef> StandInClassFactory::createInstance(const Guid& classId,
                                                          const Guid& interfaceId) {
    const std::shared_ptr<DrawingHost> host = host_.lock();
    if (!host) {
        return HostFailure{{u"class factory", u"CreateObject", Route::Creation},
                           std::u16string(kUnreachableReason),
                           false};
    }
    ObjectRef object;
    if (classId == kApplicationClass) {
        object = MakeStandInApplication(host);
    } else if (classId == kColorClass) {
        object = MakeStandInColor(host);
    } else {
        return HostFailure{
            {u"class factory", u"CreateObject", Route::Creation}, NoClassReason(classId), false};
    }
    HostResult<ObjectRef> answer = object->queryInterface(interfaceId);
    if (!answer) {
        HostFailure failure = std::move(answer).failure();
        failure.step = {u"class factory", u"CreateObject", Route::Creation};
        return failure;
    }
    return answer;
}

}  // namespace tintwick
