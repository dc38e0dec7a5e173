#pragma once

#include <cstdint>
#include <string_view>

// The forms of the cleanup status document's versions, ids and build numbers, on ASCII only.
namespace qm::BrakeTextForm {

// One to three groups of one to nine ASCII digits joined by single dots, nothing around them:
// "1", "2.4", "2.4.10" and "01.2" are versions; "1.2.3.4", "1.2.3 " and "2.4-beta" are not.
bool isVersion(std::string_view text);

// A lower-case ASCII letter followed by up to 63 ASCII letters or digits.
bool isSourceID(std::string_view text);

// A build number the document may name: 1 to 2,147,483,647.
bool isBuildNumber(std::int64_t number);

}  // namespace qm::BrakeTextForm
