// The attribute of the array routines' loops (arrays.cpp, cast.cpp). Internal.
#pragma once

// GCC on x86-64 ELF systems (clang cannot combine target_clones with flatten; it builds the baseline).
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__) && !defined(__clang__)
#define NERLO_RUNTIME_DISPATCH 1
#endif

// Every kernel inlined into its loop (flatten), the loop compiled for each instruction set.
#if defined(NERLO_RUNTIME_DISPATCH)
#define NERLO_ARRAY_LOOP __attribute__((target_clones("avx2", "default"), flatten))
#else
#define NERLO_ARRAY_LOOP __attribute__((flatten))
#endif
