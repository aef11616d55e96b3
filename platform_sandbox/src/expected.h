// A value or an error, and TRY to hand an error on to the caller:
//
//     std::string key = TRY(load_or_create_key(path));
//
// The same shape as the host's result type (Expected<T>, Unit, Status, TRY), kept here so that the
// server builds on its own.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace sandbox {

// An operation that failed, with a message fit for a log line or an answer.
struct Error {
    std::string message;
};

// Success without a value.
struct Unit {};

template <class E>
struct Unexpected {
    E error;
};

template <class T, class E = Error>
class Expected {
  public:
    Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) requires(!std::is_same_v<T, E>) : v_(std::in_place_index<1>, std::move(error)) {}
    template <class G>
    Expected(Unexpected<G> u) : v_(std::in_place_index<1>, E(std::move(u.error))) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const E& error() const { return std::get<1>(v_); }

    // The error, to be returned from a function whose value type differs (what TRY does).
    Unexpected<E> take_error() && { return {std::get<1>(std::move(v_))}; }

  private:
    std::variant<T, E> v_;
};

using Status = Expected<Unit>;
inline Status ok() {
    return Unit{};
}

}  // namespace sandbox

// Evaluates an Expected: on an error, returns it from the enclosing function; otherwise yields the value.
#ifndef TRY
#define TRY(expression)                                                             \
    __extension__({                                                                 \
        auto&& orvane_try_result_ = (expression);                                   \
        if (!orvane_try_result_) return std::move(orvane_try_result_).take_error(); \
        std::move(orvane_try_result_).value();                                      \
    })
#endif
