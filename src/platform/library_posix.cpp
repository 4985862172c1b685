/*
 * Wraps dlopen: load tries the names in order, and the resulting object owns the handle until its
 * destructor closes it, so addresses from symbol must not be used after that.
 */
#include "platform/library.h"

#include <dlfcn.h>

namespace quorvane::platform {

std::unique_ptr<Library> Library::load(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        // RTLD_NOW resolves functions at load time, so a library with unresolved ones fails here
        // and the next name is tried.
        if (void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return std::unique_ptr<Library>(new Library(handle));
    }
    return nullptr;
}

Library::~Library() { ::dlclose(handle_); }

void* Library::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace quorvane::platform
