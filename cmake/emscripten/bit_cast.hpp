// std::bit_cast for Emscripten's libc++ (LLVM 14), which lacks it; included ahead of every source of
// the WebAssembly build so the library, the dialogs and their tests build there unchanged.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
