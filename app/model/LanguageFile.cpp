/*
 * Keeps the language choice as a one-key JSON object. Reading turns each failure into the
 * automatic choice, while writing lets errors through to the caller. Both directions take the
 * texts from LanguageChoice, so a choice written here reads back as itself.
 */
#include "app/model/LanguageFile.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/fs/AtomicFile.h"
#include "core/fs/SmallFile.h"
#include "core/settings/FolderCreation.h"

namespace qm::LanguageFile {

namespace {

// The file holds a few bytes; anything much larger is not ours and reads as automatic.
constexpr std::size_t largestLanguageFile = 64 * 1024;

}  // namespace

LanguageChoice read(const std::string& path) {
    try {
        const auto bytes = readSmallFile(path, largestLanguageFile);
        if (!bytes) return LanguageChoice::automatic;
        const auto document = nlohmann::json::parse(bytes->begin(), bytes->end());
        // Valid JSON may still be an array or a bare value, which has no keys to look up.
        if (!document.is_object()) return LanguageChoice::automatic;
        const auto language = document.find("language");
        if (language == document.end() || !language->is_string()) return LanguageChoice::automatic;
        return languageChoiceFromRaw(language->get<std::string>()).value_or(LanguageChoice::automatic);
    } catch (const std::exception&) {
        return LanguageChoice::automatic;
    }
}

std::string encode(LanguageChoice choice) {
    // The raw values contain no quotes or backslashes, so they need no JSON escaping.
    return std::string("{\"language\":\"") + std::string(rawValue(choice)) + "\"}";
}

void write(const std::string& path, LanguageChoice choice) {
    createFolderWithParents(std::filesystem::path(path).parent_path().string());
    AtomicFile::write(path, encode(choice));
}

}  // namespace qm::LanguageFile
