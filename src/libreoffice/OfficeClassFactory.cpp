#include "libreoffice/OfficeClassFactory.h"

#include <string>

#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"
#include "libreoffice/OfficeObjects.h"

namespace tintwick {

HostResult<ObjectRef> OfficeClassFactory::createInstance(const Guid& classId,
                                                         const Guid& interfaceId) {
    const HostStep step{u"class factory", u"CreateObject", Route::Creation};
    if (classId != kApplicationClass && classId != kColorClass) {
        return HostFailure{step, NoClassReason(classId), false};
    }
    std::u16string reason;
    if (!office_->connect(&reason)) {
        return HostFailure{step, std::move(reason), false};
    }
    const ObjectRef object =
        classId == kApplicationClass ? MakeOfficeApplication(office_) : MakeOfficeColor(office_);
    HostResult<ObjectRef> answer = object->queryInterface(interfaceId);
    if (!answer) {
        HostFailure failure = std::move(answer).failure();
        failure.step = step;
        return failure;
    }
    return answer;
}

}  // namespace tintwick
