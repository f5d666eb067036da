/*
 * Turns each changing call on the startup window into one line of text in calls, so a test can
 * compare the whole sequence. Nothing is carried out.
 */
#include "RecordingStartupWindow.h"

#include <cstdio>

#include "TestText.h"

namespace tintwick::test {
namespace {

// Nine significant digits tell any two floats apart, while whole values stay short: 1500 gives
// "1500", 0.1f gives "0.100000001".
std::string Number(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

}  // namespace

void RecordingStartupWindow::setCaption(std::u16string_view caption) {
    calls.push_back("caption " + Narrow(caption));
}

void RecordingStartupWindow::SetOnTop(std::uintptr_t onTopHandle) {
    calls.push_back("SetOnTop " + std::to_string(onTopHandle));
}

void RecordingStartupWindow::ToggleOnTop() {
    calls.push_back("ToggleOnTop");
}

void RecordingStartupWindow::ApplyLayout(std::int16_t index) {
    calls.push_back("ApplyLayout " + std::to_string(index));
}

void RecordingStartupWindow::setLeftTwips(float twips) {
    calls.push_back("left " + Number(twips));
}

void RecordingStartupWindow::setTopTwips(float twips) {
    calls.push_back("top " + Number(twips));
}

// Only the title goes into calls; the text is kept apart, and a later message replaces it.
void RecordingStartupWindow::showUsageMessage(std::u16string_view title, std::u16string_view text) {
    calls.push_back("usage " + Narrow(title));
    usageText = text;
}

void RecordingStartupWindow::closeWindow() {
    calls.push_back("close");
}

}  // namespace tintwick::test
