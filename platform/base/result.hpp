#pragma once
// The outcome of a call that can fail: its value, or a message saying why there is none. The
// message is written for a person reading a log or a tool's output, not for code to parse.

#include <string>
#include <utility>
#include <variant>

namespace base {

struct Error {
    std::string message;
};

inline Error error(std::string message) {
    return Error{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on a result that is ok.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only on a result that is not ok.
    const std::string& error() const { return std::get<1>(state_).message; }

  private:
    std::variant<T, Error> state_;
};

// A call that has nothing to hand back but can still fail.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error failure) : failure_(std::move(failure)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_.message; }

  private:
    Error failure_;
    bool failed_ = false;
};

}  // namespace base
