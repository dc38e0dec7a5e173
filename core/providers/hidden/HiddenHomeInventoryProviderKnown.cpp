/*
 * Holds the fixed table of what is known about common hidden folders, keyed by exact folder name.
 * makeKnownFolders() builds it and knownFolders() keeps the one copy, which makeCandidate()
 * searches for a row's owner, purpose, impact and notes. A folder missing from the table still
 * gets a row there, with general texts instead.
 */
#include "core/providers/hidden/HiddenHomeInventoryProvider.h"

#include "core/catalog/L.h"

namespace qm {

namespace {

namespace hidden = L::core::hidden;
using Known = HiddenHomeInventoryProvider::Known;

// For product names, which are shown as written; owners that are descriptions come from the
// catalog instead.
LocalizedMessage plain(const char* owner) { return LocalizedMessage::verbatim(owner); }

// Each value is filled by position: owner, purpose, impact, personal, listedElsewhere. The bool
// matters beyond the texts: true makes an unprotected, completely measured folder personal data
// instead of an item to review first, as for ".docker" against ".npm". Keys include the leading
// dot and must be unique, because a map built from a list keeps one entry per key and drops the
// repeat without an error.
std::map<std::string, Known, std::less<>> makeKnownFolders() {
    // Shared by ".cache" and ".config", which belong to many tools rather than to one product.
    const LocalizedMessage tools = hidden::knownCommandLineToolsOwner();
    return {
        {".android",
         {hidden::knownAndroidOwner(), hidden::knownAndroidPurpose(), hidden::knownAndroidImpact(), true, {}}},
        {".cache",
         {tools,
          hidden::knownCachePurpose(),
          hidden::knownCacheImpact(),
          false,
          {hidden::knownCacheListedElsewhereUv(), hidden::knownCacheListedElsewhereFirebaseSelenium(),
           hidden::knownCacheListedElsewhereCodexRuntimes()}}},
        {".local", {hidden::knownLocalOwner(), hidden::knownLocalPurpose(), hidden::knownLocalImpact(), false, {}}},
        {".pyenv", {plain("pyenv"), hidden::knownPyenvPurpose(), hidden::knownPyenvImpact(), false, {}}},
        {".gradle",
         {plain("Gradle"),
          hidden::knownGradlePurpose(),
          hidden::knownGradleImpact(),
          false,
          {hidden::knownGradleListedElsewhereDevCaches()}}},
        {".nvm",
         {plain("nvm"),
          hidden::knownNvmPurpose(),
          hidden::knownNvmImpact(),
          false,
          {hidden::knownNvmListedElsewhereNodeDownloads()}}},
        {".npm",
         {plain("npm"),
          hidden::knownNpmPurpose(),
          hidden::knownNpmImpact(),
          false,
          {hidden::knownNpmListedElsewhereDevCaches()}}},
        {".docker", {plain("Docker"), hidden::knownDockerPurpose(), hidden::knownDockerImpact(), true, {}}},
        {".config", {tools, hidden::knownConfigPurpose(), hidden::knownConfigImpact(), true, {}}},
        {".gemini", {plain("Gemini"), hidden::knownGeminiPurpose(), hidden::knownGeminiImpact(), true, {}}},
        {".maestro",
         {plain("Maestro"),
          hidden::knownMaestroPurpose(),
          hidden::knownMaestroImpact(),
          true,
          {hidden::knownMaestroListedElsewhereDriverCaches()}}},
        {".cargo",
         {plain("Rust (Cargo)"),
          hidden::knownCargoPurpose(),
          hidden::knownCargoImpact(),
          false,
          {hidden::knownCargoListedElsewhereRegistryCache()}}},
        {".rustup", {plain("rustup"), hidden::knownRustupPurpose(), hidden::knownRustupImpact(), false, {}}},
        {".m2", {plain("Maven"), hidden::knownM2Purpose(), hidden::knownM2Impact(), false, {}}},
        {".vscode",
         {plain("Visual Studio Code"), hidden::knownVscodePurpose(), hidden::knownVscodeImpact(), false, {}}},
        {".cursor", {plain("Cursor"), hidden::knownCursorPurpose(), hidden::knownCursorImpact(), true, {}}},
        {".swiftpm",
         {plain("Swift Package Manager"), hidden::knownSwiftpmPurpose(), hidden::knownSwiftpmImpact(), false, {}}},
        {".zsh_sessions",
         {hidden::knownZshSessionsOwner(),
          hidden::knownZshSessionsPurpose(),
          hidden::knownZshSessionsImpact(),
          true,
          {}}},
    };
}

}  // namespace

// The comparator std::less<> allows lookups by string_view or literal without building a
// std::string.
const std::map<std::string, Known, std::less<>>& HiddenHomeInventoryProvider::knownFolders() {
    // Built on the first call, and by one thread only if several arrive together. It then lives
    // until the program ends and is not changed, so callers may keep references and pointers to
    // its entries, as makeCandidate() does.
    static const auto folders = makeKnownFolders();
    return folders;
}

}  // namespace qm
