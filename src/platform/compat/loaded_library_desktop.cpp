/*
 * Opens a shared library with dlopen and looks its functions up with dlsym, keeping the first
 * failure as text and never closing the handle.
 */
#include "platform/compat/loaded_library.h"

#include <dlfcn.h>

namespace tvk {

LoadedLibrary::LoadedLibrary(const char* file) : file_(file) {
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return;
    const char* why = dlerror();
    error_ = why ? why : file_ + " cannot be opened";
}

void* LoadedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    void* fn = dlsym(handle_, name);
    if (!fn && error_.empty()) error_ = file_ + " has no " + name;
    return fn;
}

}  // namespace tvk
