/*
 * Builds the default scan scope, decides which sources a scope lets run, and converts a scope to
 * and from JSON. Encoding and decoding both walk the scope's field list, so they cover the same
 * keys.
 */
#include "core/model/ScanScope.h"

#include <sys/stat.h>

#include "core/model/ProviderIDs.h"

namespace qm {
namespace {

// Any kind of item counts, not just a folder. stat follows symbolic links, so a dangling link
// counts as missing, as does a path that cannot be examined.
bool itemExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Each missing or null key keeps the member's default, which is that of an empty scope.
template <class T>
void readLeniently(const json::Value& object, std::string_view key, T& member, json::Decoder& decoder) {
    if (auto value = json::readOptionalField<T>(object, key, decoder)) member = std::move(*value);
}

}  // namespace

// Looks at the disk when called, so the roots reflect that moment. With home "/h" and only
// "/h/src" and "/h/Code" present, projectRoots becomes "/h/Code", "/h/src", in the order of the
// list.
ScanScope ScanScope::defaultScope(const std::string& home) {
    ScanScope scope;
    for (const char* name : {"Develop-Projects", "Developer", "Projects", "Code", "src", "dev"}) {
        const auto path = home + "/" + name;
        if (itemExists(path)) scope.projectRoots.push_back(path);
    }
    // The advanced review sources are listed too, but includes() ignores their presence here and
    // follows includeAdvancedReview instead.
    scope.enabledProviders = {"browserCaches",
                              "installers",
                              "developmentCaches",
                              "projectEnvironments",
                              "actionsRunner",
                              "docker",
                              "simulators",
                              "deviceBackups",
                              "finalCut",
                              "trash",
                              "archiveDuplicates",
                              "largeLocations",
                              ProviderIDs::hiddenHomeCleanup,
                              "hiddenHomeInventory",
                              "assistantStorage"};
    return scope;
}

const std::set<ProviderID>& ScanScope::advancedReviewProviders() {
    static const std::set<ProviderID> providers{ProviderIDs::hiddenHomeCleanup, "hiddenHomeInventory",
                                                "assistantStorage"};
    return providers;
}

// The order of the tests matters. The plugin cleaner is refused even if enabled by name, and an
// advanced review source depends on its flag alone. For the remaining sources an empty
// enabledProviders means no filter, not that nothing runs.
bool ScanScope::includes(const ProviderID& source) const {
    if (source == ProviderIDs::pluginCleaner) return false;
    if (advancedReviewProviders().contains(source)) return includeAdvancedReview;
    return enabledProviders.empty() || enabledProviders.contains(source);
}

json::Value qmJsonEncode(const ScanScope& scope, const json::Encoder& encoder) {
    json::Value object = json::Value::object();
    json::encodeFields(object, scope, encoder);
    return object;
}

ScanScope qmJsonDecode(std::type_identity<ScanScope>, const json::Value& json, json::Decoder& decoder) {
    if (!json.is_object()) json::detail::mismatch(decoder, "a keyed object", json);
    ScanScope scope;
    // Reads the fields one by one in list order, so a field added to the list is decoded without a
    // change here.
    std::apply([&](const auto&... fields) { (readLeniently(json, fields.key, scope.*(fields.member), decoder), ...); },
               qmJsonFields(std::type_identity<ScanScope>{}));
    return scope;
}

}  // namespace qm
