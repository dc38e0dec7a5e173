#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Fills a table text's object placeholders: "%@" takes the next argument, "%2$@" the second,
// "%%" writes one "%". Only these forms are read (never a printf conversion); any other "%" is
// kept as written. A placeholder past the given arguments renders as nothing, so a table entry
// that asks for more than the message carries never brings the program down.
std::string formatObjects(std::string_view format, const std::vector<std::string>& arguments);

}  // namespace qm
