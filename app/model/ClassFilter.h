#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qm {

// The class tab of the review table. Its raw value is also its English title and its identity.
enum class ClassFilter { all, recreatable, reviewFirst, personal, protected_ };

inline constexpr std::array<ClassFilter, 5> allClassFilters{ClassFilter::all, ClassFilter::recreatable,
                                                            ClassFilter::reviewFirst, ClassFilter::personal,
                                                            ClassFilter::protected_};

// "All", "Re-creatable", "Review first", "Personal" or "Protected".
std::string_view rawValue(ClassFilter filter);
// The filter with exactly this raw value (case and spacing included); none for any other text.
std::optional<ClassFilter> classFilterFromRaw(std::string_view raw);

}  // namespace qm
