#pragma once

#include <concepts>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tintwick {

// Why a step failed, in plain words ("the drawing application has no open
// document."). hostGone says that the host process itself is lost, so the
// held application object is of no further use and must be obtained again.
// unanswered says that the step went out and no answer came back: the host
// may have carried it out all the same.
struct HostFailure {
    std::u16string reason;
    bool hostGone = false;
    bool unanswered = false;
};

// The outcome of one host step: a value or a failure. Nothing throws across
// the host boundary. Asking a failed result for its value (or a good one for
// its failure) is a programming error and ends the program at once rather
// than reading undefined memory. A caller that knows more about a failure
// (the exchange knows its step) gives it a richer Failure type.
template <class T, class Failure = HostFailure>
class [[nodiscard]] HostResult {
  public:
    // The requires clause keeps HostResult itself out, so copies and moves
    // still reach the implicit constructors; clang-tidy 14 does not read it.
    template <class U>
    requires std::convertible_to<U&&, T> &&(!std::same_as<std::remove_cvref_t<U>, Failure>)&&(
        !std::same_as<std::remove_cvref_t<U>, HostResult>)
        HostResult(U&& value)  // NOLINT(bugprone-forwarding-reference-overload)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    HostResult(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& value() & { return *std::get_if<0>(&require(true).state_); }
    const T& value() const& { return *std::get_if<0>(&require(true).state_); }
    T&& value() && { return std::move(*std::get_if<0>(&require(true).state_)); }

    const Failure& failure() const& { return *std::get_if<1>(&require(false).state_); }
    Failure&& failure() && { return std::move(*std::get_if<1>(&require(false).state_)); }

  private:
    HostResult& require(bool wantValue) {
        if (ok() != wantValue) {
            std::abort();
        }
        return *this;
    }
    const HostResult& require(bool wantValue) const {
        if (ok() != wantValue) {
            std::abort();
        }
        return *this;
    }

    std::variant<T, Failure> state_;
};

// A step that gives no value.
template <class Failure>
class [[nodiscard]] HostResult<void, Failure> {
  public:
    HostResult() = default;
    HostResult(Failure failure) : failure_(std::move(failure)) {}
    // A status of a richer failure type read as a plain one: the failure
    // keeps what the plainer type holds.
    template <class Richer>
    requires(std::derived_from<Richer, Failure> && !std::same_as<Richer, Failure>)
        HostResult(const HostResult<void, Richer>& other) {
        if (!other) {
            failure_ = other.failure();
        }
    }

    bool ok() const noexcept { return !failure_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    const Failure& failure() const& {
        if (ok()) {
            std::abort();
        }
        return *failure_;
    }
    Failure&& failure() && {
        if (ok()) {
            std::abort();
        }
        return std::move(*failure_);
    }

  private:
    std::optional<Failure> failure_;
};

using HostStatus = HostResult<void>;

// Ends the calling function with the failure of `result` (a HostResult held
// in a variable) when it failed; the function's own result type takes it.
#define TINTWICK_RETURN_IF_FAILED(result)       \
    do {                                        \
        if (!(result)) {                        \
            return std::move(result).failure(); \
        }                                       \
    } while (false)

}  // namespace tintwick
