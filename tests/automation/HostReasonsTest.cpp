/*
 * Pins the full wording of the failure reasons that are put together from parts: each one is built
 * and compared with a literal, so even a changed space, quote or full stop fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "automation/HostIdentifiers.h"
#include "automation/HostReasons.h"

namespace tintwick {
namespace {

// The reasons built from a member or an identifier read as the hosts and
// transports wrote them before they shared one wording.
TEST(HostReasons, BuiltReasonsNameTheirSubject) {
    // The three kFillInterface rows differ only in their optional arguments: without them the
    // subject reads "object" and no code appears, while a given code goes in parentheses before
    // the full stop.
    const struct {
        std::u16string reason;
        const char16_t* expected;
    } cases[] = {
        {NoInterfaceReason(kFillInterface),
         u"the object does not answer the interface {398C002B-8583-4382-B9A1-4BDF347594AC}."},
        {NoInterfaceReason(kFillInterface, u"outline"),
         u"the outline does not answer the interface {398C002B-8583-4382-B9A1-4BDF347594AC}."},
        {NoInterfaceReason(kFillInterface, u"object", u"0x80004002"),
         u"the object does not answer the interface {398C002B-8583-4382-B9A1-4BDF347594AC} "
         u"(0x80004002)."},
        {NoClassReason(kColorInterface),
         u"the drawing application has no class {398C0009-8583-4382-B9A1-4BDF347594AC}."},
        {RefusedReason(u"ShapeCount", u"0x80004005"),
         u"the drawing application refused \"ShapeCount\" (0x80004005)."},
        {MalformedReplyReason(u"ShapeCount"),
         u"the drawing application gave a malformed reply to \"ShapeCount\"."},
        {NoObjectForReason(u"UniformColor"),
         u"the drawing application gave no object for \"UniformColor\"."},
    };
    for (const auto& c : cases) {
        // A std::u16string on the left makes this compare characters, not pointers, and a mismatch
        // does not stop the remaining rows.
        EXPECT_EQ(c.reason, c.expected);
    }
}

}  // namespace
}  // namespace tintwick
