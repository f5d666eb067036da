#include "automation/UnreachableClassFactory.h"

#include <string>

namespace tintwick {

HostResult<ObjectRef> UnreachableClassFactory::createInstance(const Guid& /*classId*/,
                                                              const Guid& /*interfaceId*/) {
    return HostFailure{
        {u"", u"CreateObject", Route::Creation}, std::u16string(kUnreachableReason), false};
}

}  // namespace tintwick
