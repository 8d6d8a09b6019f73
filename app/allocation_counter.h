// Counts heap allocations made through the global operator new of this program.
#pragma once

#include <cstdint>

namespace allocation_counter {
// Allocations since the program started.
uint64_t Count();
}  // namespace allocation_counter
