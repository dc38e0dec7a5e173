#pragma once

#include <exception>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/help/HelpCatalog.h"
#include "app/help/HelpFileSource.h"

// The strict reader of the help catalog and its articles: every member is checked, nothing is
// repaired or skipped, and the first problem ends the load with one message naming the file, the
// place in it and the problem (English, never translated).
namespace qm::HelpCatalogLoader {

using LabelKeys = std::set<std::string, std::less<>>;

class LoadError final : public std::exception {
public:
    explicit LoadError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    bool operator==(const LoadError& other) const { return message_ == other.message_; }

private:
    std::string message_;
};

// The target's catalog and every article, or LoadError.
HelpCatalog load(HelpTarget target, const HelpFileSource& files, const LabelKeys& labelKeys);
HelpCatalog load(HelpTarget target, const std::string& resourceFolder, const LabelKeys& labelKeys);

// One topic's article, or LoadError.
HelpArticle article(const HelpCatalog::Topic& topic, const HelpFileSource& files, HelpTarget target,
                    const LabelKeys& labelKeys);

// Throws LoadError, in the topic's context, when the path is not a plain relative path to a
// .json file inside one of the target's article folders.
void checkArticlePath(const std::string& path, HelpTarget target, const std::string& context);

// The file's top-level object, or LoadError (" is missing" / " is not a JSON object").
nlohmann::json readObject(const std::string& relativePath, const HelpFileSource& files);

// A text in its JSON form; `nested` for a piece of runs.
HelpText text(const nlohmann::json& value, const LabelKeys& labelKeys, const std::string& context, bool nested);

}  // namespace qm::HelpCatalogLoader
