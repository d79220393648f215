#pragma once

namespace base
{
// How many processors this process may run on: its CPU affinity where the system keeps one (Linux,
// Windows), else the number of processors the standard library reports; never less than 1. A
// process pinned by taskset, a container's CPU set or a job object gets as many workers as it has
// cores, not as many as the machine has.
int usableCores() noexcept;
} // namespace base
