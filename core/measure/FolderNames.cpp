#include "core/measure/FolderNames.h"

namespace qm {

void FolderNames::Collector::add(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
    bytes_.push_back('\0');
}

FolderNames FolderNames::Collector::take() {
    FolderNames names;
    if (ends_.empty()) return names;
    const std::size_t endsSize = ends_.size() * sizeof(std::size_t);
    names.block_ = std::make_unique_for_overwrite<char[]>(endsSize + bytes_.size());
    std::memcpy(names.block_.get(), ends_.data(), endsSize);
    std::memcpy(names.block_.get() + endsSize, bytes_.data(), bytes_.size());
    names.count_ = ends_.size();
    bytes_.clear();
    ends_.clear();
    return names;
}

void FolderNames::viewsInto(std::vector<std::string_view>& views) const {
    views.clear();
    for (std::size_t index = 0; index < count_; ++index) views.push_back((*this)[index]);
}

}  // namespace qm
