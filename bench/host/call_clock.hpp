// What the start-up probes print for a bridge call: a label, the monotonic time in nanoseconds and the
// command, one line each, flushed so that the benchmark reads it while the program still runs.
#pragma once

#include <time.h>

#include <cstdio>
#include <string_view>

inline void print_call_time(const char* label, std::string_view command) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld %.*s\n", label, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                static_cast<int>(command.size()), command.data());
    std::fflush(stdout);
}
