// What the benchmark programs share: the heap in use, and counters that give a time per unit.
#pragma once

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>

namespace vesk::bench {

/// Bytes of the heap in use, small blocks and mapped ones.
inline std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

/// A counter of the time per unit: Units done in each iteration, shown in seconds x Scale
/// (1e-9 for nanoseconds per unit, 1e-6 for microseconds, 1 for seconds).
inline benchmark::Counter TimePer(double units, double scale = 1) {
    return benchmark::Counter(units * scale, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

} // namespace vesk::bench
