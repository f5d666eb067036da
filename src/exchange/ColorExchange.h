#pragma once

#include <cstdint>
#include <memory>

#include "automation/ClassFactory.h"
#include "automation/HostInterfaces.h"
#include "automation/HostResult.h"
#include "exchange/ExchangeArguments.h"
#include "exchange/ExchangeEditor.h"
#include "exchange/ExchangeFailure.h"
#include "exchange/ExchangeProgress.h"

namespace tintwick {

// The four Get and Set buttons' work: reads the fill or outline colour of
// the drawing application's selection into the editor, or writes the
// editor's colour into every selected shape. Shows nothing itself; a failure
// comes back naming the step (ExchangeFailureMessage words it for the user).
class ColorExchange {
  public:
    ColorExchange(ClassFactory& factory, ExchangeEditor& editor)
        : factory_(factory), editor_(editor) {}
    ColorExchange(const ColorExchange&) = delete;
    ColorExchange& operator=(const ColorExchange&) = delete;

    // isFill: the fill, else the outline. isSet: write into the host, else
    // read from it. The first failed step ends the exchange; what was written
    // before it, into the host or the boxes, stays.
    ExchangeStatus ExchangeColor(bool isFill, bool isSet);

    // The application object is created by the first exchange and held from
    // then on, unless a step reports that the host has gone away: then the
    // next exchange creates it again. When the held object's host has gone
    // before an exchange, its first step fails; the exchange then creates the
    // application object again and starts over.
    bool holdsApplication() const { return application_ != nullptr; }

    // Host steps the last exchange took, the failed one included.
    std::int64_t lastStepCount() const { return lastStepCount_; }
    // How many shapes the last Set counted and wrote before it ended.
    const ExchangeProgress& lastProgress() const { return lastProgress_; }

  private:
    class Run;

    ClassFactory& factory_;
    ExchangeEditor& editor_;
    std::shared_ptr<ApplicationInterface> application_;
    std::int64_t lastStepCount_ = 0;
    ExchangeProgress lastProgress_;
};

}  // namespace tintwick
