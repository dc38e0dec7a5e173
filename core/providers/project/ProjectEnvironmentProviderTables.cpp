/*
 * Supplies the fixed names and marker tables that the provider matches files and folders against.
 * Each accessor hands out a reference to one static object, which stays valid after the call and
 * must not be copied just to be searched. Matching is exact, including case, and std::less<> lets
 * a std::string_view be looked up without building a string. Several sets overlap or depend on
 * each other, so a name added to one may need an entry in another.
 */
#include "core/providers/project/ProjectEnvironmentProvider.h"

namespace qm {

// Every table is built once under the language's thread-safe static initialisation and read only.
using Names = std::set<std::string, std::less<>>;

const Names& ProjectEnvironmentProvider::projectMarkers() {
    static const Names names{"pyproject.toml", "requirements.txt", "setup.py", "package.json", "Package.swift",
                             "Cargo.toml",     "go.mod",           ".git",     "Makefile",     "CMakeLists.txt",
                             "pom.xml",        "build.gradle",     "Gemfile"};
    return names;
}

// "DerivedData" is also in buildOutputNames() and "Pods" in toolCacheNames(), so for code that
// consults both sets the order of the tests matters.
const Names& ProjectEnvironmentProvider::skippedFolderNames() {
    static const Names names{"node_modules", ".git",         "Pods",   "DerivedData", ".swiftpm",
                             "Library",      "Applications", "Movies", "Music",       "Pictures"};
    return names;
}

const Names& ProjectEnvironmentProvider::environmentFolderNames() {
    static const Names names{"venv", ".venv", "env", ".env-venv", ".direnv"};
    return names;
}

// Each of these names is also a key of markerTables(). A name added only here could get evidence
// from generatedFolderEvidence through CACHEDIR.TAG alone.
const Names& ProjectEnvironmentProvider::buildOutputNames() {
    static const Names names{"build", ".build", "dist",          "target", "DerivedData", "out",
                             ".next", ".nuxt",  ".parcel-cache", ".turbo", "coverage",    "htmlcov"};
    return names;
}

const Names& ProjectEnvironmentProvider::toolCacheNames() {
    static const Names names{"__pycache__", ".pytest_cache", ".mypy_cache", ".ruff_cache", ".tox",
                             ".nox",        ".gradle",       "Pods",        ".cache"};
    return names;
}

// Gives a role to each name in toolCacheNames() except ".cache", so a lookup must allow for a
// missing entry. ".tox", ".nox" and "Pods" count as dependency trees, the others as build output.
const std::map<std::string, ContentRole, std::less<>>& ProjectEnvironmentProvider::toolCacheRoles() {
    static const std::map<std::string, ContentRole, std::less<>> roles{
        {"__pycache__", ContentRole::buildOutput}, {".pytest_cache", ContentRole::buildOutput},
        {".mypy_cache", ContentRole::buildOutput}, {".ruff_cache", ContentRole::buildOutput},
        {".gradle", ContentRole::buildOutput},     {".tox", ContentRole::dependencyTree},
        {".nox", ContentRole::dependencyTree},     {"Pods", ContentRole::dependencyTree},
    };
    return roles;
}

// Extensions are stored without the dot. "AppImage" keeps its capitals, so a lookup with a
// lowercased extension would miss it.
const Names& ProjectEnvironmentProvider::releaseArtifactExtensions() {
    static const Names names{"dmg", "pkg", "app", "zip", "xip", "ipa", "apk", "msi", "exe", "deb", "rpm", "AppImage"};
    return names;
}

// Maps a folder name to its markers, in order of priority. "build/gradle" and "out/idea" are not
// folder names but second lists that generatedFolderEvidence asks for once project files support
// them. A marker may be a nested path, such as "debug/.fingerprint".
const std::map<std::string, std::vector<ProjectMarker>, std::less<>>& ProjectEnvironmentProvider::markerTables() {
    // A null tool must become nullopt here, because building a std::string from a null pointer is
    // undefined.
    const auto by = [](std::initializer_list<const char*> markers, const char* tool) {
        std::vector<ProjectMarker> table;
        for (const char* marker : markers) {
            table.push_back({marker, tool ? std::optional<std::string>(tool) : std::nullopt});
        }
        return table;
    };
    // Keeps the order of the parts, and with it their priority: a "target" folder with both Cargo
    // and Maven markers is reported as Cargo's.
    const auto joined = [](std::initializer_list<std::vector<ProjectMarker>> parts) {
        std::vector<ProjectMarker> table;
        for (const auto& part : parts) table.insert(table.end(), part.begin(), part.end());
        return table;
    };
    // A new folder name added here is picked up by the last branch of generatedFolderEvidence
    // without further code. Names with a branch of their own there follow that branch's rules.
    static const std::map<std::string, std::vector<ProjectMarker>, std::less<>> tables{
        {".build", by({"workspace-state.json", "debug.yaml", "release.yaml", "build.db"}, "SwiftPM")},
        {"target", joined({by({".rustc_info.json", "debug/.fingerprint", "release/.fingerprint"}, "Cargo"),
                           by({"maven-status", "maven-archiver"}, "Maven")})},
        {"build",
         joined({by({"CMakeCache.txt", "CMakeFiles"}, "CMake"), by({".ninja_log", ".ninja_deps"}, "Ninja"),
                 by({"meson-info"}, "Meson"), by({"config.status"}, "configure"), by({"config.gypi"}, "node-gyp"),
                 by({"XCBuildData"}, "Xcode"), by({"asset-manifest.json"}, "Create React App")})},
        {"build/gradle", by({"tmp"}, "Gradle")},
        {"dist", by({"builder-effective-config.yaml", "builder-debug.yml"}, "electron-builder")},
        {"out", by({"_next"}, "Next.js")},
        {"out/idea", by({"production"}, "IntelliJ IDEA")},
        {"DerivedData",
         by({"ModuleCache.noindex", "Index.noindex", "Build/Intermediates.noindex", "Build/Products"}, "Xcode")},
        {".next", by({"BUILD_ID", "build-manifest.json", "routes-manifest.json", "trace"}, "Next.js")},
        {".nuxt", by({"nuxt.d.ts", "nuxt.json", "router.scrollBehavior.js"}, "Nuxt")},
        {".parcel-cache", by({"data.mdb", "lock.mdb"}, "Parcel")},
        {".turbo", by({"cache", "cookies", "daemon", "runs"}, "Turborepo")},
        {"coverage", joined({by({"lcov.info"}, "lcov"),
                             by({"coverage-final.json", "coverage-summary.json", "lcov-report"}, "Istanbul"),
                             by({"clover.xml", "cobertura-coverage.xml"}, nullptr)})},
        {"htmlcov", by({"status.json"}, "coverage.py")},
    };
    return tables;
}

}  // namespace qm
