#pragma once
// A value on the heap that copies deeply: lets an Action hold a Dialog that holds an Action.
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane {

// Whether T is one of the variant's alternatives, named exactly.
template <class T, class Variant>
struct IsKindOf : std::false_type {};
template <class T, class... Kinds>
struct IsKindOf<T, std::variant<Kinds...>> : std::bool_constant<(std::is_same_v<T, Kinds> || ...)> {};

template <class T>
class Box {
public:
    Box() : ptr_(std::make_unique<T>()) {}
    Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Box(Box&& other) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
        return *this;
    }
    Box& operator=(Box&& other) noexcept = default;
    ~Box() = default;

    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    // Moves the value out; the box then holds nothing and may only be dropped or assigned.
    T take() { return std::move(*ptr_); }

private:
    std::unique_ptr<T> ptr_;
};

}  // namespace quorvane
