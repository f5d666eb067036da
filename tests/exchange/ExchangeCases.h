#pragma once

#include <vector>

#include "Buttons.h"
#include "ExchangeRig.h"
#include "Scenarios.h"

namespace tintwick::test {

// A scenario of the catalogue in the rig's document, with the editor
// showing 10, 20, 30 and the log empty, as before each exchange.
inline void Prepare(ExchangeRig& rig, const char* scenario) {
    AddScenario(*rig.document, scenario);
    rig.editor.show(10, 20, 30);
    rig.recorder.clear();
}

struct Case {
    const char* scenario;
    Button button;
};

inline std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Button& b : kButtons) {
        cases.push_back({"nothing", b});
        cases.push_back({"one", b});
    }
    cases.push_back({"three-models", kSetFill});
    cases.push_back({"three-models", kSetOutline});
    cases.push_back({"three-models", kGetFill});
    cases.push_back({"fountain-after-cmyk", kSetFill});
    cases.push_back({"outline-over-fountain", kSetOutline});
    cases.push_back({"outline-over-fountain", kGetOutline});
    cases.push_back({"outline-over-fountain", kGetFill});
    return cases;
}

}  // namespace tintwick::test
