#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The messages of the write channel: the bridge hands a Set's changes to the
// extension inside LibreOffice over a socket of their own, because a call
// over UNO's remote bridge wakes six threads on its way there and back and
// costs more than the write itself. Each message has a fixed size, so that
// neither end needs more than one read for it. Both ends run on the same
// machine: numbers are in its own byte order.
namespace tintwick::writechannel {

// What the bridge sends first, to prove that it is the one the extension
// gave the channel's name to.
inline constexpr std::size_t kTokenBytes = 16;
using Token = std::array<std::uint8_t, kTokenBytes>;

// The longest reason an answer carries, in UTF-8 bytes.
inline constexpr std::size_t kLongestReason = 1000;

// One change of a Set: the colour, and with it the style when that changes,
// of one member of a selected shape as the extension last read them. It goes
// into the Set's undo step at `position`, which writes it into the shape.
struct Change {
    std::uint32_t sequence = 0;
    std::int32_t shape = 0;     // the shape's index in the selection read
    std::int32_t member = 0;    // the member's place among the shape's members
    std::int32_t position = 0;  // its place in the undo step
    bool fill = true;           // the fill, else the outline
    bool withStyle = false;
    std::int32_t colorBefore = 0;
    std::int32_t colorAfter = 0;
    std::int32_t styleBefore = 0;
    std::int32_t styleAfter = 0;
};

enum class Outcome : std::uint8_t {
    Written = 0,
    // The step has been undone since its last change: it takes no more.
    Undone = 1,
    // The shape or its document has gone.
    Disposed = 2,
    // LibreOffice refused the change, for the answer's reason.
    Refused = 3,
    // The change names no member that was read, or values no property takes.
    Unknown = 4,
};
inline constexpr std::uint8_t kLastOutcome = 4;

struct Answer {
    std::uint32_t sequence = 0;
    Outcome outcome = Outcome::Written;
    std::string reason;  // UTF-8
};

inline constexpr std::size_t kChangeBytes = 4 * 4 + 2 + 4 * 4;
inline constexpr std::size_t kAnswerHeadBytes = 4 + 1 + 2;

namespace detail {
template <typename T>
void Put(std::uint8_t*& at, T value) {
    static_assert(sizeof(T) <= 4);
    __builtin_memcpy(at, &value, sizeof value);
    at += sizeof value;
}
template <typename T>
T Take(const std::uint8_t*& at) {
    T value{};
    __builtin_memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}
}  // namespace detail

inline std::array<std::uint8_t, kChangeBytes> Encode(const Change& change) {
    std::array<std::uint8_t, kChangeBytes> bytes{};
    std::uint8_t* at = bytes.data();
    detail::Put(at, change.sequence);
    detail::Put(at, change.shape);
    detail::Put(at, change.member);
    detail::Put(at, change.position);
    detail::Put(at, std::uint8_t(change.fill ? 1 : 0));
    detail::Put(at, std::uint8_t(change.withStyle ? 1 : 0));
    detail::Put(at, change.colorBefore);
    detail::Put(at, change.colorAfter);
    detail::Put(at, change.styleBefore);
    detail::Put(at, change.styleAfter);
    return bytes;
}

// None when the flags are neither 0 nor 1: a message of another form.
inline std::optional<Change> DecodeChange(const std::array<std::uint8_t, kChangeBytes>& bytes) {
    const std::uint8_t* at = bytes.data();
    Change change;
    change.sequence = detail::Take<std::uint32_t>(at);
    change.shape = detail::Take<std::int32_t>(at);
    change.member = detail::Take<std::int32_t>(at);
    change.position = detail::Take<std::int32_t>(at);
    const auto fill = detail::Take<std::uint8_t>(at);
    const auto withStyle = detail::Take<std::uint8_t>(at);
    if (fill > 1 || withStyle > 1) {
        return std::nullopt;
    }
    change.fill = fill == 1;
    change.withStyle = withStyle == 1;
    change.colorBefore = detail::Take<std::int32_t>(at);
    change.colorAfter = detail::Take<std::int32_t>(at);
    change.styleBefore = detail::Take<std::int32_t>(at);
    change.styleAfter = detail::Take<std::int32_t>(at);
    return change;
}

// The answer's head and its reason, cut to kLongestReason bytes.
inline std::string Encode(const Answer& answer) {
    const std::string_view reason(answer.reason.data(),
                                  std::min(answer.reason.size(), kLongestReason));
    std::string bytes(kAnswerHeadBytes, '\0');
    auto* at = reinterpret_cast<std::uint8_t*>(bytes.data());
    detail::Put(at, answer.sequence);
    detail::Put(at, static_cast<std::uint8_t>(answer.outcome));
    detail::Put(at, static_cast<std::uint16_t>(reason.size()));
    bytes.append(reason);
    return bytes;
}

// The answer's head: its reason's length is in *reasonBytes. None when the
// outcome or the length is out of range.
inline std::optional<Answer> DecodeAnswerHead(
    const std::array<std::uint8_t, kAnswerHeadBytes>& bytes, std::size_t* reasonBytes) {
    const std::uint8_t* at = bytes.data();
    Answer answer;
    answer.sequence = detail::Take<std::uint32_t>(at);
    const auto outcome = detail::Take<std::uint8_t>(at);
    const auto length = detail::Take<std::uint16_t>(at);
    if (outcome > kLastOutcome || length > kLongestReason) {
        return std::nullopt;
    }
    answer.outcome = static_cast<Outcome>(outcome);
    *reasonBytes = length;
    return answer;
}

}  // namespace tintwick::writechannel
