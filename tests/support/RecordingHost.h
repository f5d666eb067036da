#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TestText.h"
#include "automation/ClassFactory.h"
#include "automation/HostInterfaces.h"
#include "exchange/ExchangeFailure.h"

namespace tintwick::test {

// Names the known class and interface identifiers ("document interface").
std::string IdentifierName(const Guid& id);

struct RecordedStep {
    Route route;
    std::string object;
    std::string operation;
    std::string arguments;
    std::string text() const;  // "typed: application.StartSwitch(true)"
};

// Logs every step that goes through the wrapped host, in order, and can make
// the k-th one fail. Others (the fake editor) may add their own entries to
// the same log, so that one table shows host steps and box writes together.
class Recorder {
  public:
    Recorder();

    // Host step `step` (1-based) fails with this reason instead of reaching
    // the host.
    void failAt(int step, std::u16string reason = u"the step was refused for the test.",
                bool hostGone = false);
    void clear();  // log and failure plan

    const std::vector<std::string>& log() const;
    const std::vector<RecordedStep>& steps() const;
    void note(std::string entry);
    // Runs before each entry is added, with the entry's index.
    void onEntry(std::function<void(std::size_t)> hook);

    // Wrappers alive right now.
    int liveWrappers() const;

    struct State;

  private:
    friend class RecordingClassFactory;
    std::shared_ptr<State> state_;
};

// Wraps any class factory; every object it gives, and every object reached
// from those, is wrapped too.
class RecordingClassFactory : public ClassFactory {
  public:
    RecordingClassFactory(ClassFactory& inner, Recorder& recorder);
    HostResult<ObjectRef> createInstance(const Guid& classId, const Guid& interfaceId) override;

  private:
    ClassFactory& inner_;
    std::shared_ptr<Recorder::State> state_;
};

}  // namespace tintwick::test
