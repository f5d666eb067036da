#pragma once

#include <vector>

#include "ExchangeRig.h"

namespace tintwick::test {

// The selections the exchange is driven over. The editor shows 10, 20, 30
// before each exchange.
struct Scenario {
    const char* name;
    void (*build)(ExchangeRig&);
};

// A shape exists but none is selected.
inline void NothingSelected(ExchangeRig& rig) {
    rig.add(UniformShape(RgbColor(9, 9, 9)), false);
}

// Uniform fill in CMYK (orange on screen), outline in RGB blue.
inline void OneShape(ExchangeRig& rig) {
    rig.add(UniformShape(Color(kModelCmyk, 0, 50, 100, 0), RgbColor(0, 0, 255)));
}

// Uniform fills in the models 5, 2 and 3; outlines in Lab, grey and none.
inline void ThreeModels(ExchangeRig& rig) {
    rig.add(UniformShape(RgbColor(200, 100, 50), Color(kModelLab, 500, 0, 0)));
    rig.add(UniformShape(Color(kModelCmyk, 100, 0, 0, 0), Color(kModelGray, 128)));
    rig.add(UniformShape(Color(kModelRegistration, 0), RgbColor(0, 0, 0), kOutlineNone));
}

// A uniform fill in model 2, then a shape whose fill is not uniform.
inline void FountainAfterCmyk(ExchangeRig& rig) {
    rig.add(UniformShape(Color(kModelCmyk, 0, 0, 0, 50)));
    rig.add(FountainShape());
}

// An outline in HSB over a fill that is not uniform.
inline void OutlineOverFountain(ExchangeRig& rig) {
    rig.add(FountainShape(Color(kModelHsb, 200, 50, 80)));
}

inline void Prepare(ExchangeRig& rig, const Scenario& scenario) {
    scenario.build(rig);
    rig.editor.show(10, 20, 30);
    rig.recorder.clear();
}

struct Case {
    Scenario scenario;
    Button button;
};

inline std::vector<Case> AllCases() {
    const Scenario nothing{"NothingSelected", NothingSelected};
    const Scenario one{"OneShape", OneShape};
    const Scenario three{"ThreeModels", ThreeModels};
    const Scenario fountain{"FountainAfterCmyk", FountainAfterCmyk};
    const Scenario outline{"OutlineOverFountain", OutlineOverFountain};
    std::vector<Case> cases;
    for (const Button& b : kButtons) {
        cases.push_back({nothing, b});
        cases.push_back({one, b});
    }
    cases.push_back({three, kSetFill});
    cases.push_back({three, kSetOutline});
    cases.push_back({three, kGetFill});
    cases.push_back({fountain, kSetFill});
    cases.push_back({outline, kSetOutline});
    cases.push_back({outline, kGetOutline});
    cases.push_back({outline, kGetFill});
    return cases;
}

}  // namespace tintwick::test
