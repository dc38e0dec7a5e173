#pragma once

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace qm::testing {

// Calls `round` with one of the names `rounds` times on each of four threads, each thread going
// through the names from its own start, so equal values are made and dropped on several threads
// at the same time.
template <class Round>
void runRoundsOnThreads(const std::vector<std::string>& names, int rounds, Round round) {
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&names, &round, rounds, thread] {
            for (int number = 0; number < rounds; ++number) {
                round(names[static_cast<std::size_t>(number + thread) % names.size()]);
            }
        });
    }
    for (auto& thread : threads) thread.join();
}

}  // namespace qm::testing
