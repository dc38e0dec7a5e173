/*
 * Fixes which label, symbol and colours the kit picks, and that the symbols can be drawn. One
 * table pairs candidates, built by candidateOf, with the style that ClassStyle should choose for
 * them, and a second pairs source ids with symbol names. The last test collects names from both
 * mappings and renders them, so a mapping that returns a name without a drawing fails here. A new
 * class or source therefore needs its entry in the mapping and a drawing under the same name.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/ui/kit/ClassStyle.h"
#include "app/ui/kit/ProviderSymbol.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "core/model/Candidate.h"
#include "core/model/ScanScope.h"

namespace qm {
namespace {

// The change is applied to the fields before they are moved into the Candidate. The default is an
// empty function, which would throw if called, hence the test before the call.
Candidate candidateOf(ItemClass itemClass, std::function<void(CandidateFields&)> change = {}) {
    CandidateFields fields;
    fields.providerID = "developmentCaches";
    fields.kind = {CandidateKind::Path{"/Users/someone/Library/Caches/tool"}};
    fields.itemClass = itemClass;
    if (change) change(fields);
    return Candidate(std::move(fields));
}

TEST(ClassStyle, ACandidateShowsTheFirstStyleThatApplies) {
    struct Case {
        const char* name;
        Candidate candidate;
        const char* label;
        const char* symbol;
        QColor foreground;
        QColor tint;
        bool dashed;
    };
    // Protection is set apart from itemClass, so the table can combine it with a class that is not
    // itself protected.
    const auto protectedByDecision = [](CandidateFields& fields) {
        fields.protection = ProtectionDecision{.isProtected = true, .matchedRuleIDs = {"music"}};
    };
    // The access restriction stands second, so the style has to look past the first one to find
    // it.
    const auto waitingForAccess = [](CandidateFields& fields) {
        fields.restrictions = {Restriction{Restriction::CloudPlaceholder{}},
                               Restriction{Restriction::AccessRequired{Permission::fullDiskAccess}}};
    };
    // The rows fix the precedence: protection wins over waiting for access, and waiting for access
    // changes the label of a notInspected item alone. A reviewFirst candidate with the same
    // restrictions keeps "Review first". The dashes follow the chosen style and not the class, so
    // a protected notInspected item has none. Hex values pin the colour itself, where a Theme call
    // would follow a changed theme.
    const Case cases[] = {
        {"recreatable", candidateOf(ItemClass::recreatable), "Re-creatable", "arrow.triangle.2.circlepath",
         Theme::success(), Theme::successTint(), false},
        {"recreatable but protected", candidateOf(ItemClass::recreatable, protectedByDecision), "Protected",
         "lock.shield", QColor("#18324D"), QColor("#E3EEF9"), false},
        {"not inspected and protected",
         candidateOf(ItemClass::notInspected,
                     [&](CandidateFields& fields) {
                         protectedByDecision(fields);
                         waitingForAccess(fields);
                     }),
         "Protected", "lock.shield", Theme::ink(), Theme::accentTint(), false},
        {"review first", candidateOf(ItemClass::reviewFirst), "Review first", "magnifyingglass.circle",
         Theme::warning(), Theme::warningTint(), false},
        {"personal data", candidateOf(ItemClass::personalData), "Personal / backup", "archivebox", Theme::slate(),
         Theme::slateTint(), false},
        {"protected class", candidateOf(ItemClass::protected_), "Protected", "lock.shield", Theme::ink(),
         Theme::accentTint(), false},
        {"not inspected, waiting for access", candidateOf(ItemClass::notInspected, waitingForAccess), "Access required",
         "eye.slash", Theme::muted(), Theme::mutedTint(), true},
        {"not inspected", candidateOf(ItemClass::notInspected), "Not inspected", "eye.slash", Theme::muted(),
         Theme::mutedTint(), true},
        {"access required on another class", candidateOf(ItemClass::reviewFirst, waitingForAccess), "Review first",
         "magnifyingglass.circle", Theme::warning(), Theme::warningTint(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto style = ClassStyle::forCandidate(c.candidate);
        EXPECT_EQ(style.label.english, c.label);
        EXPECT_EQ(style.symbol, c.symbol);
        EXPECT_EQ(style.foreground, c.foreground);
        EXPECT_EQ(style.tint, c.tint);
        EXPECT_EQ(style.dashed, c.dashed);
    }
}

TEST(ProviderSymbol, KnownSourcesHaveTheirOwnSymbolAndEverythingElseAFolder) {
    // Ids must match whole and in case: "docker" has a symbol, while "Docker" and "docker " with a
    // trailing space fall back to the folder, as does the empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"browserCaches", "globe"},
        {"projectEnvironments", "folder.badge.gearshape"},
        {"deviceBackups", "externaldrive.badge.timemachine"},
        {"simulators", "iphone"},
        {"largeLocations", "chart.pie"},
        {"assistantStorage", "text.bubble"},
        {"docker", "cube.box"},
        {"Docker", "folder"},
        {"docker ", "folder"},
        {"", "folder"},
        {"spotlight", "folder"},
    };
    // The quotes in the message make a trailing space or an empty id visible when a case fails.
    for (const auto& [id, symbol] : cases) EXPECT_EQ(providerSymbol(id), symbol) << '"' << id << '"';
    // Every source the scan runs by default has its own symbol.
    for (const ProviderID& id : ScanScope::defaultScope("/nonexistent").enabledProviders) {
        // "folder" is the answer for unknown ids, so a provider added to the default scope fails
        // here until providerSymbol knows it.
        EXPECT_NE(providerSymbol(id.rawValue), "folder") << id.rawValue;
    }
}

TEST(Symbols, EveryNameTheKitShowsHasADrawing) {
    // These two are the glyphs of ReviewCheckbox and come from neither mapping, so they are listed
    // by hand.
    std::vector<std::string> names{"checkmark", "minus"};
    // The empty id at the end brings in the fallback symbol.
    for (const char* id : {"browserCaches", "installers", "developmentCaches", "projectEnvironments", "actionsRunner",
                           "docker", "simulators", "deviceBackups", "finalCut", "trash", "archiveDuplicates",
                           "largeLocations", "hiddenHomeCleanup", "hiddenHomeInventory", "assistantStorage", ""}) {
        names.push_back(providerSymbol(id));
    }
    for (const auto itemClass : {ItemClass::recreatable, ItemClass::reviewFirst, ItemClass::personalData,
                                 ItemClass::protected_, ItemClass::notInspected}) {
        names.push_back(ClassStyle::forItemClass(itemClass).symbol);
    }
    for (const auto& name : names) {
        EXPECT_TRUE(Symbols::has(name)) << name;
        // Drawn, in the colour asked for, and not blank.
        const QImage image = Symbols::pixmap(name, Theme::danger(), 16, 2).toImage();
        // A size of 16 at a pixel ratio of 2 gives 32 by 32 real pixels.
        EXPECT_EQ(image.size(), QSize(32, 32)) << name;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Pixels on a smoothed edge are partly transparent and their colour may be
                // rounded, so the comparison is limited to opaque ones.
                if (pixel.alpha() == 255) {
                    ++inked;
                    EXPECT_EQ(pixel.rgb(), Theme::danger().rgb()) << name;
                }
            }
        }
        EXPECT_GT(inked, 10) << name;
    }
    EXPECT_FALSE(Symbols::has("no.such.symbol"));
    // An unknown name still gives a usable pixmap, so a null check does not reveal a missing
    // drawing; Symbols::has does.
    EXPECT_FALSE(Symbols::pixmap("no.such.symbol", Theme::ink(), 16, 1).isNull());
}

}  // namespace
}  // namespace qm
