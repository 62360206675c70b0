// The formulas of one choice of the settings dialog as a table of kernels, in method order (method k is
// entry k - 1), shared by the scalar routine and the array loop of the property. Internal.
#pragma once

#include "routine_support.hpp"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace nerlo::kernel {

// The number of methods of a kernel table, as MethodSettings counts them.
template <typename Table> constexpr std::int32_t methodCount(const Table& kernels) {
    return static_cast<std::int32_t>(std::size(kernels));
}

// use(kernels[method - 1]) for a method within 1..size, searched from index on.
template <const auto& kernels, std::size_t index, typename Use>
decltype(auto) withKernelFrom(std::int32_t method, Use& use) {
    if constexpr (index + 1 < std::size(kernels)) {
        if (method != static_cast<std::int32_t>(index + 1)) {
            return withKernelFrom<kernels, index + 1>(method, use);
        }
    }
    using Kernel = std::remove_cvref_t<decltype(kernels[index])>;
    return use(std::integral_constant<Kernel, kernels[index]>{});
}

// use(kernel) with the kernel of a method as a compile-time constant (a std::integral_constant), so that
// a loop over decltype(kernel)::value inlines it and the choice is made once, outside the loop. A number
// outside the table stands for the fallback method, as in detail::effectiveMethod.
template <const auto& kernels, typename Use> decltype(auto) withMethodKernel(std::int32_t method, Use&& use) {
    return withKernelFrom<kernels, 0>(detail::effectiveMethod(method, methodCount(kernels)), use);
}

} // namespace nerlo::kernel
