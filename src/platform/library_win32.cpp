#include "platform/library.h"

#include <windows.h>

namespace quorvane::platform {

std::unique_ptr<Library> Library::load(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // Only the program's folder and the system's: never the working folder. The names are ASCII.
        if (HMODULE module = ::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS))
            return std::unique_ptr<Library>(new Library(module));
    }
    return nullptr;
}

Library::~Library() { ::FreeLibrary(static_cast<HMODULE>(handle_)); }

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace quorvane::platform
