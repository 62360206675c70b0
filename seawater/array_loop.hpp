// The attribute of the array routines' loops (arrays.cpp, cast.cpp). Internal.
#pragma once

// GCC on x86-64 ELF systems (clang cannot combine target_clones with flatten; it builds the baseline).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define NERLO_RUNTIME_DISPATCH 1
#endif

// Every kernel inlined into its loop (flatten), the loop compiled for each instruction set: AVX-512F
// (512-bit vectors of the same IEEE operations), AVX2 and the SSE2 baseline. None brings a fused
// multiply-add into the loops (-ffp-contract=off).
#if defined(NERLO_RUNTIME_DISPATCH)
#define NERLO_ARRAY_LOOP __attribute__((target_clones("avx512f", "avx2", "default"), flatten))
#else
#define NERLO_ARRAY_LOOP __attribute__((flatten))
#endif
