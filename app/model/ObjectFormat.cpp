/*
 * Expands a format text in one left-to-right pass, copying ordinary characters and replacing each
 * placeholder where it stands. Sequential placeholders share one counter, while positional ones
 * index the arguments directly and leave that counter alone.
 */
#include "app/model/ObjectFormat.h"

#include <cstddef>

namespace qm {

namespace {

// The argument a placeholder names, or nothing when it names none of them.
std::string_view argumentAt(const std::vector<std::string>& arguments, std::size_t index) {
    // The view points into the arguments, so it is good only while they live; the caller appends
    // it at once.
    return index < arguments.size() ? std::string_view(arguments[index]) : std::string_view();
}

}  // namespace

std::string formatObjects(std::string_view format, const std::vector<std::string>& arguments) {
    std::string result;
    result.reserve(format.size());
    std::size_t nextSequential = 0;
    std::size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if (c != '%' || at + 1 == format.size()) {
            result += c;
            ++at;
            continue;
        }
        const char after = format[at + 1];
        if (after == '%') {
            result += '%';
            at += 2;
            continue;
        }
        if (after == '@') {
            result += argumentAt(arguments, nextSequential++);
            at += 2;
            continue;
        }
        // A positional placeholder: digits, "$", "@".
        std::size_t digitsEnd = at + 1;
        // At most four digits are read, which keeps the number small. With "%12345$@" the loop
        // stops before the 5, no "$" follows, and the text stays as written.
        std::size_t number = 0;
        while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9' &&
               digitsEnd - at <= 4) {
            number = number * 10 + static_cast<std::size_t>(format[digitsEnd] - '0');
            ++digitsEnd;
        }
        const bool positional = digitsEnd > at + 1 && number > 0 && digitsEnd + 1 < format.size() &&
                                format[digitsEnd] == '$' && format[digitsEnd + 1] == '@';
        if (positional) {
            result += argumentAt(arguments, number - 1);
            at = digitsEnd + 2;
            continue;
        }
        // Only the "%" is consumed here, so "%5%@" gives "%5" and then the next argument.
        result += c;
        ++at;
    }
    return result;
}

}  // namespace qm
