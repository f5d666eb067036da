#pragma once

#include <string>
#include <utility>

#include "automation/HostResult.h"

namespace tintwick {

// How a step reached the host.
enum class Route {
    Creation,     // the class factory created an object of a host class
    Query,        // an object was asked for another interface
    Typed,        // a typed operation of an interface
    ByName,       // the host's name-based dispatch
    Enumeration,  // the collection's standard enumerator
    BoxText,      // not the host: a component box text the exchange converts
};

// One step of an exchange: which object, which operation, by which route.
// The exchange names its steps itself; a host only says why one failed.
struct HostStep {
    std::u16string object;
    std::u16string operation;
    Route route = Route::Typed;

    friend bool operator==(const HostStep&, const HostStep&) = default;
};

// A failed exchange: the host's failure and the step that met it.
struct ExchangeFailure : HostFailure {
    ExchangeFailure() = default;
    ExchangeFailure(HostFailure failure, HostStep failedStep)
        : HostFailure(std::move(failure)), step(std::move(failedStep)) {}
    ExchangeFailure(HostStep failedStep, std::u16string reason, bool hostGone = false,
                    bool unanswered = false)
        : HostFailure{std::move(reason), hostGone, unanswered}, step(std::move(failedStep)) {}

    HostStep step;
};

using ExchangeStatus = HostResult<void, ExchangeFailure>;

}  // namespace tintwick
