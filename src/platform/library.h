#pragma once
// A shared library loaded while the program runs, for what only a few paths need: the program
// starts without it and whatever it depends on.
#include <initializer_list>
#include <memory>

namespace quorvane::platform {

class Library {
public:
    // The first of `names` the system's loader finds; none when it finds none.
    static std::unique_ptr<Library> load(std::initializer_list<const char*> names);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of an exported function or object; null when the library has none so named.
    void* symbol(const char* name) const;

    template <typename Function>
    Function* function(const char* name) const {
        return reinterpret_cast<Function*>(symbol(name));
    }

private:
    explicit Library(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace quorvane::platform
