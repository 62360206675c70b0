// The two temperature scales of oceanographic data, as inline computations (see temperature_scale.cpp).
// Internal.
#pragma once

#include "routine_support.hpp"

namespace nerlo::kernel {

// T68 = 1.00024 T90 over the oceanographic range (Saunders 1990, as UNESCO's algorithms are used with
// ITS-90 data).
inline constexpr float ipts68PerIts90 = 1.00024f;

inline double ipts68FromIts90(float T90) {
    return detail::rounded(static_cast<double>(T90) * ipts68PerIts90);
}

inline double its90FromIpts68(float T68) {
    return detail::rounded(static_cast<double>(T68) / ipts68PerIts90);
}

} // namespace nerlo::kernel
