#include "core/system/ProcessListing.h"

namespace qm {

ProcAnswer<std::vector<std::int32_t>> ProcessListing::ids() {
    std::lock_guard lock(mutex_);
    // Read before the listing: a task made after it moves the count past this reading.
    const auto made = count_();
    if (made && listedAt_ == made) return {listed_, 0};
    auto answer = list_();
    if (answer.value && made) {
        listedAt_ = made;
        listed_ = *answer.value;
    } else {
        listedAt_.reset();
    }
    return answer;
}

}  // namespace qm
