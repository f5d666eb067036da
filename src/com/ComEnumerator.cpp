/*
 * Fetches one VARIANT per call from the COM enumerator and converts it, so that an item, the end
 * and a failure come back as three distinct results.
 */
#include "com/ComEnumerator.h"

#include <oleauto.h>

#include "com/ComResult.h"
#include "com/ComVariant.h"

#include "automation/HostReasons.h"

namespace tintwick {

HostResult<std::optional<Variant>> ComEnumerator::Next() {
    VARIANT item;
    VariantInit(&item);
    ULONG fetched = 0;
    const HRESULT hr = enumerator_->Next(1, &item, &fetched);
    if (FAILED(hr)) {
        VariantClear(&item);
        return ComFailure(u"Next", hr);
    }
    // The end is a success holding an empty optional, not a failure.
    if (hr == S_FALSE || fetched == 0) {
        VariantClear(&item);
        return std::optional<Variant>();
    }
    std::optional<Variant> value = FromComVariant(item);
    VariantClear(&item);
    if (!value) {
        return HostFailure{std::u16string(kNotAShapeReason), false};
    }
    return std::optional<Variant>(std::move(*value));
}

}  // namespace tintwick
