/*
 * Decides from text alone whether a path names a unit and which shape it has. unit() folds the
 * path, rejects most paths with the cheap mayNameUnit test, splits the rest into components below
 * the home, and matches their count and names in shapeOf. The kind is then derived from the shape,
 * so the two cannot disagree.
 */
#include "core/rules/UnitRecognition.h"

#include "core/base/CanonicalOrder.h"
#include "core/base/UnicodeText.h"
#include "core/fs/FoldedPath.h"
#include "core/rules/CleanupUnitNames.h"

namespace qm::CleanupRules {
namespace {

// Empty parts are dropped: "a//b/" gives "a" and "b". The loop runs up to start == rest.size() so
// that a trailing slash ends in one empty part, which is skipped, and then the break.
std::vector<std::string> splitComponents(std::string_view rest) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const std::size_t slash = rest.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? rest.size() : slash;
        if (end > start) components.emplace_back(rest.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return components;
}

// The folders below the home that every unit lies in: shapeOf tries no other first component.
bool isUnitFolder(std::string_view first) { return first == ".nvm" || first == ".maestro" || first == ".cache"; }

// Each shape needs an exact number of components, so neither a folder above a unit nor a file
// inside one matches. The size test comes first because c[0] to c[3] are read without further
// checks.
std::optional<CleanupUnit::Shape> shapeOf(const std::vector<std::string>& c) {
    if (c.size() < 4 || !isUnitFolder(c[0])) return std::nullopt;
    if (c.size() == 4 && c[0] == ".nvm" && c[1] == ".cache") {
        // A name under "bin" that is no binary download is not tried as a source name.
        if (c[2] == "bin") {
            if (const auto binary = nodeBinaryName(c[3]))
                return CleanupUnit::Shape{CleanupUnit::NodeBinary{c[3], binary->version}};
        } else if (c[2] == "src") {
            if (const auto version = nodeSourceVersion(c[3]))
                return CleanupUnit::Shape{CleanupUnit::NodeSource{c[3], *version}};
        }
        return std::nullopt;
    }
    if (c.size() == 4 && c[0] == ".maestro") {
        if (isMaestroDriverBuildName(c[1]) && isMaestroDerivedDataName(c[2]) && isMaestroCacheName(c[3])) {
            return CleanupUnit::Shape{CleanupUnit::MaestroCache{c[1], c[2], c[3]}};
        }
        return std::nullopt;
    }
    if (c.size() == 4 && c[0] == ".cache" && c[1] == "firebase" && c[2] == "emulators") return firebaseShape(c[3]);
    // A driver has a platform folder between its name and its version, hence five components
    // against the manager's four below; the count alone keeps the two apart.
    if (c.size() == 5 && c[0] == ".cache" && c[1] == "selenium" && isSeleniumDriverName(c[2]) &&
        isSeleniumPlatformName(c[3]) && isNumericVersion(c[4], 2, 4)) {
        return CleanupUnit::Shape{CleanupUnit::SeleniumDriver{c[2], c[3], c[4]}};
    }
    if (c.size() == 4 && c[0] == ".cache" && c[1] == "selenium" && c[2] == "manager" && isNumericVersion(c[3], 3, 3)) {
        return CleanupUnit::Shape{CleanupUnit::SeleniumManager{c[3]}};
    }
    return std::nullopt;
}

// Whether the folded path may name a unit below the home: false only for ASCII texts (their own
// canonical forms) outside the home or whose first component below it is no unit folder. Most
// paths are told so without splitting them into texts.
bool mayNameUnit(std::string_view folded, std::string_view home) {
    // Outside ASCII, one name can be spelled in different bytes, so a byte comparison could
    // wrongly say no. Such paths go on to homeComponents, which compares canonical forms.
    if (!isASCII(folded) || !isASCII(home)) return true;
    const auto foldedHome = FoldedPath::of(home);
    if (!foldedHome) return false;
    const std::string_view prefix = foldedHome->view();
    // The slash test stops a longer sibling name: with home "/Users/a", the path "/Users/ab/.nvm"
    // begins with the same bytes but is not below it. The size test before it keeps the index in
    // range.
    if (folded.size() <= prefix.size() || !folded.starts_with(prefix) || folded[prefix.size()] != '/') return false;
    const std::string_view rest = folded.substr(prefix.size() + 1);
    const std::string_view first = rest.substr(0, rest.find('/'));
    return isUnitFolder(first);
}

// The Firebase kind is the fallthrough, so a shape added later needs its own branch here or it
// will be reported as a Firebase download.
CleanupRuleKind kindOf(const CleanupUnit::Shape& shape) {
    if (shape.is<CleanupUnit::NodeBinary>() || shape.is<CleanupUnit::NodeSource>())
        return CleanupRuleKind::nodeDownload;
    if (shape.is<CleanupUnit::MaestroCache>()) return CleanupRuleKind::maestroDriverCache;
    if (shape.is<CleanupUnit::SeleniumDriver>() || shape.is<CleanupUnit::SeleniumManager>()) {
        return CleanupRuleKind::seleniumDownload;
    }
    return CleanupRuleKind::firebaseEmulatorDownload;
}

}  // namespace

std::optional<std::string> foldedPath(std::string_view path) {
    const auto folded = FoldedPath::of(path);
    if (!folded) return std::nullopt;
    return folded->text();
}

// Just the home is folded here; the path is taken as given, which is why unit() passes one already
// folded. The slash ending the prefix excludes both the home itself and siblings whose names
// merely start like it.
std::optional<std::vector<std::string>> homeComponents(std::string_view path, std::string_view home) {
    const auto foldedHome = foldedPath(home);
    if (!foldedHome) return std::nullopt;
    const std::string canonicalPath = canonicalForm(path);
    const std::string prefix = canonicalForm(*foldedHome) + "/";
    if (!canonicalPath.starts_with(prefix)) return std::nullopt;
    return splitComponents(std::string_view(canonicalPath).substr(prefix.size()));
}

std::optional<CleanupUnit> unit(std::string_view path, std::string_view home) {
    const auto folded = FoldedPath::of(path);
    if (!folded || !mayNameUnit(folded->view(), home)) return std::nullopt;
    const auto components = homeComponents(folded->view(), home);
    if (!components) return std::nullopt;
    auto shape = shapeOf(*components);
    if (!shape) return std::nullopt;
    const CleanupRuleKind kind = kindOf(*shape);
    // The unit carries the folded path in its own spelling, while the names inside the shape come
    // from the canonical form and may differ from it in bytes. The kind is read before the shape
    // is moved away.
    return CleanupUnit{kind, folded->text(), std::move(*shape)};
}

}  // namespace qm::CleanupRules
