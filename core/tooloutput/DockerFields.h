#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/ByteCount.h"
#include "core/model/Json.h"

// How the values of one key of a docker JSON object are read, for the Docker source and for the
// re-check before removal alike. A null pointer stands for a key the object does not have. None of
// these fails: a value of another kind gives the field's default.
namespace qm::DockerFields {

// The object an "inspect" printed: a top-level object, or the one object of a one-element array.
// None for anything else, output that is not JSON included.
std::optional<json::Value> singleObject(std::string_view output);

// The value of `key` when `object` is an object that has it; null otherwise.
const json::Value* member(const json::Value& object, std::string_view key);

// The text of `key`, or the empty text when it is missing or not a text.
std::string text(const json::Value& object, std::string_view key);

// A size as docker prints it: a JSON number (fraction dropped, below 1 gives 0) or a text such as
// "1.5GB", "12.3 kB", "100" or "0B (virtual 1.2GB)" (what stands before "(" counts), in decimal
// units "TB", "GB", "MB", "kB"/"KB" and "B". Absent for a missing key, "N/A", a blank text, binary
// units, any other JSON value and a value outside 0 to 2^63 - 1 bytes.
std::optional<ByteCount> parseSize(const json::Value* value);

// Labels as docker gives them: an object whose values are all texts as it is, or a text
// "key=value,key=value" (empty pieces and pieces without "=" skipped, the later of two equal keys
// winning, nothing trimmed). Anything else gives no labels.
std::map<std::string, std::string> parseLabels(const json::Value* value);

// The texts of an array whose elements are all texts; none for anything else.
std::optional<std::vector<std::string>> texts(const json::Value* value);

// Labels as "inspect" gives them: an object whose values are all texts; none for anything else
// (null, docker's form of no labels, included).
std::optional<std::map<std::string, std::string>> objectLabels(const json::Value* value);

// One text per element of the "Mounts" array of a container's details: its "Name" when that is a
// text (a named volume), else its "Source" when that is a text (a bind mount's host path), else
// empty. Anything but an array gives none.
std::vector<std::string> mountNames(const json::Value& mounts);

// A count: a text of an optional "+" or "-" and decimal digits within 64 bits, or a JSON integer
// within 64 bits; 0 for anything else.
std::int64_t decimalCount(const json::Value* value);

// True for the text "true", exactly, and the JSON value true.
bool flag(const json::Value* value);

// "a,b,,c" split at "," with the empty pieces dropped.
std::vector<std::string> splitList(std::string_view text);

}  // namespace qm::DockerFields
