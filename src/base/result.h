/*
 * Holds a value or an error and converts implicitly from both, so a function returns either
 * directly and the caller tests the result before reading the matching side.
 */
#pragma once
// A value or an error text: how every fallible engine operation reports failure.
#include <string>
#include <utility>
#include <variant>

namespace quorvane {

struct Error {
    std::string message;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    // Tells success, not the value held: a Result<bool> holding false converts to true.
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    // Moves the value out of an expiring result; like the other overloads, throws
    // std::bad_variant_access on an error.
    T&& value() && { return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Throws on success, while Result<void> gives an empty text there.
    const std::string& error() const { return std::get<1>(data_).message; }
    T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> data_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    // Kept apart from the text, so an error with an empty message still counts as failure.
    bool failed_ = false;
};

}  // namespace quorvane
