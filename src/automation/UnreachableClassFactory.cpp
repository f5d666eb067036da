/*
 * Neither identifier is looked at: the answer is the same failure, carrying kUnreachableReason,
 * whatever is asked for.
 */
#include "automation/UnreachableClassFactory.h"

#include <string>

namespace tintwick {

HostResult<ObjectRef> UnreachableClassFactory::createInstance(const Guid& /*classId*/,
                                                              const Guid& /*interfaceId*/) {
    return HostFailure{std::u16string(kUnreachableReason)};
}

}  // namespace tintwick
