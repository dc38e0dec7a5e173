#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The field formats of tar headers and pax records, as the tar listing reads them.
namespace qm::TarArchive {

using PaxRecord = std::pair<std::string, std::string>;  // key, value

// A numeric header field at `offset` of `width` bytes inside `block`: base-256 when the first
// byte has its high bit set, else octal with leading and trailing spaces or zero bytes. Nothing
// for an empty field, a value that does not fit in 64 bits, or any other byte.
std::optional<std::uint64_t> parseNumericField(std::span<const std::uint8_t> block, std::size_t offset,
                                               std::size_t width);

// The entry name made relative: empty and "." components dropped, joined with "/". Nothing for a
// name that begins with "/" or has a ".." component; "." and "./" give the empty text.
std::optional<std::string> normalizedEntryPath(std::string_view name);
// Whether `name` is its own normal form (the empty text is): no empty, "." or ".." component,
// so no leading or trailing "/". Tells without building a text.
bool isNormalEntryPath(std::string_view name);
// Whether `name` is its own normal form and ASCII, so valid UTF-8 as it is: most header names
// are, and are taken without a repair or normalising pass.
bool isPlainNormalEntryPath(std::string_view name);

// The records of a pax header ("<length> <key>=<value>\n" each, the length counting the whole
// record), in order. Nothing when a record is malformed or non-zero bytes follow a zero byte.
std::optional<std::vector<PaxRecord>> parsePaxRecords(std::span<const std::uint8_t> bytes);

// An unsigned 64-bit decimal number as the standard text-to-integer conversion reads it: one
// optional leading "+" or "-" ("-0" reads 0, "-5" is no number), then digits only.
std::optional<std::uint64_t> parseUnsignedDecimal(std::string_view text);

}  // namespace qm::TarArchive
