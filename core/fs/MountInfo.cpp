/*
 * Reads the kernel's mount table and turns each line into a record that owns its strings. A line
 * is cut at blanks first and its escapes are decoded afterwards, so a blank inside a path cannot
 * split a field. The read-only test works later on the stored option text alone.
 */
#include "core/fs/MountInfo.h"

#include <fstream>
#include <sstream>

namespace qm {

namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < line.size()) {
        // Without a further blank, find gives npos; the minimum then ends the last field at the
        // line's end.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) {
            result.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return result;
}

// The kernel writes a blank, tab, line feed and backslash in paths as three octal digits.
std::string unescaped(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
        // after it is kept as it stands.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string_view::npos) {
                result.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        result.push_back(text[i]);
    }
    return result;
}

}  // namespace

bool MountInfo::isReadOnly() const {
    std::string_view options(mountOptions);
    std::size_t start = 0;
    while (start <= options.size()) {
        const std::size_t end = std::min(options.find(',', start), options.size());
        // Whole options are compared, so "errors=remount-ro" does not count as "ro".
        if (options.substr(start, end - start) == "ro") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<MountInfo> MountInfo::parse(std::string_view text) {
    std::vector<MountInfo> mounts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto parts = fields(text.substr(start, end - start));
        // Advanced before the format check, so skipping a line still moves on to the next.
        start = end + 1;
        // id, parent, major:minor, root, mount point, options, optional fields..., "-", type, source, super options
        std::size_t separator = 6;
        while (separator < parts.size() && parts[separator] != "-") {
            ++separator;
        }
        // The separator is at least 6, so a line that passes has at least 9 fields and every index
        // below is in range.
        if (separator + 2 >= parts.size()) {
            continue;
        }
        mounts.push_back(MountInfo{std::string(parts[2]), unescaped(parts[3]), unescaped(parts[4]),
                                   std::string(parts[5]), unescaped(parts[separator + 1]),
                                   unescaped(parts[separator + 2])});
    }
    return mounts;
}

std::vector<MountInfo> MountInfo::current() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) {
        return {};
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

}  // namespace qm
