#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/help/HelpCatalog.h"
#include "app/help/HelpCatalogLoader.h"

namespace qm {

// Reads the members of one help JSON object, remembering which were read so that the rest can be
// refused. Every typed read first requires the member, so a missing one always reports "missing".
class HelpObjectReader {
public:
    HelpObjectReader(const nlohmann::json& object, std::string context)
        : object_(object), context_(std::move(context)) {}

    const std::string& context() const { return context_; }
    bool has(const std::string& key) const { return object_.contains(key); }

    const nlohmann::json& value(const std::string& key);
    std::int64_t integer(const std::string& key);
    std::string nonEmptyString(const std::string& key);
    const nlohmann::json& objectList(const std::string& key);
    std::string identifier(const std::string& key);
    std::vector<std::string> stringList(const std::string& key);
    std::vector<HelpText> textList(const std::string& key, const HelpCatalogLoader::LabelKeys& labelKeys);
    void rejectUnknownFields() const;

    // A LoadError in this object's context.
    [[noreturn]] void fail(const std::string& body) const;

private:
    const nlohmann::json& object_;
    std::string context_;
    std::set<std::string> readKeys_;
};

// Whether the text is empty once white space and line breaks are taken off both ends.
bool isBlankHelpString(const std::string& text);
// A lowercase letter, then lowercase letters, digits and hyphens.
bool isHelpIdentifier(const std::string& text);

}  // namespace qm
