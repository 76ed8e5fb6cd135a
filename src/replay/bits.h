#pragma once

#include <cstring>
#include <type_traits>

namespace tvk {

// The bits of a value as another type of the same size (what std::bit_cast does, which not
// every standard library of ours has).
template <class To, class From>
To bitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace tvk
