/*
 * Builds the message for a refused change to the list from the stored case, once at construction
 * so that what() can return kept text, and again whenever message() is called.
 */
#include "core/settings/ExclusionStoreError.h"

#include "core/base/Utf8Text.h"
#include "core/catalog/L.h"

namespace qm {
namespace {

LocalizedMessage messageOf(const ExclusionStoreError::Case& value) {
    if (const auto* invalid = std::get_if<ExclusionStoreError::InvalidPath>(&value)) {
        return L::files::alwaysKeepInvalidPath(invalid->path);
    }
    if (const auto* inexact = std::get_if<ExclusionStoreError::NotNamedExactly>(&value)) {
        // The path may hold bytes that are not UTF-8, so only the message gets a repaired copy.
        return L::files::alwaysKeepNotNamedExactly(utf8Repaired(inexact->path));
    }
    return L::files::alwaysKeepUnreadableNotChanged(std::get<ExclusionStoreError::Unreadable>(value).problem);
}

}  // namespace

ExclusionStoreError::ExclusionStoreError(Case value)
    : value_(std::move(value)), description_(messageOf(value_).english) {}

LocalizedMessage ExclusionStoreError::message() const { return messageOf(value_); }

}  // namespace qm
