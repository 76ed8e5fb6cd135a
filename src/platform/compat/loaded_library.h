#pragma once

#include <string>
#include <type_traits>

namespace tvk {

// A shared library opened at run time rather than linked, so that it costs nothing until it
// is first needed, and its functions found by name. It stays loaded for the rest of the
// process: the functions found may be kept and called after this object is gone.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const char* file);
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Points `fn` at the library's function `name`, or at null when it has none.
    template <class Fn>
    void find(Fn& fn, const char* name) {
        static_assert(std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>);
        fn = reinterpret_cast<Fn>(symbol(name));
    }

    // Opened, and every function asked for so far found.
    bool usable() const { return error_.empty(); }
    // Why not: the loader's own words when the file would not open, else the first
    // function that was missing.
    const std::string& error() const { return error_; }

  private:
    void* symbol(const char* name);

    std::string file_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace tvk
