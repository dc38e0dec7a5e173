/*
 * Turns a recognised cleanup unit into the texts shown for it: its name, owner, summary,
 * consequence and how its contents come back. text() hands the variant in the unit's shape to
 * ShapeText, whose overloads pick the wording by the type held and fill in versions, products and
 * cache names from its fields. The Node and Firebase shapes go through shared builders, so their
 * variants keep the same owner and consequence. Nothing here reads the disk.
 */
#include "core/providers/hidden/HiddenHomeCleanupProvider.h"

#include "core/catalog/L.h"

namespace qm {

namespace {

namespace hidden = L::core::hidden;

// Matches the product ID exactly. The last return takes each ID not tested above, so a product
// added to the rules without a line of its own here would be shown as Data Connect.
LocalizedMessage firebaseProduct(const std::string& product) {
    if (product == "cloud-firestore-emulator") return hidden::cleanupFirebaseProductFirestore();
    if (product == "firebase-database-emulator") return hidden::cleanupFirebaseProductRealtimeDatabase();
    if (product == "cloud-storage-rules-runtime") return hidden::cleanupFirebaseProductStorageRules();
    if (product == "ui") return hidden::cleanupFirebaseProductEmulatorUI();
    if (product == "pubsub-emulator") return hidden::cleanupFirebaseProductPubsub();
    return hidden::cleanupFirebaseProductDataConnect();
}

// Three cache names are tested and the compilation cache is what remains, so a further kind of
// cache needs its own test before the last return or it gets the compilation cache's summary.
LocalizedMessage maestroSummary(const CleanupUnit::MaestroCache& cache) {
    if (cache.cache == "ModuleCache.noindex")
        return hidden::cleanupMaestroSummaryModuleCache(cache.build, cache.derivedData);
    if (cache.cache == "Index.noindex") return hidden::cleanupMaestroSummaryIndex(cache.build, cache.derivedData);
    if (cache.cache == "SDKStatCaches.noindex") {
        return hidden::cleanupMaestroSummarySdkStatCache(cache.build, cache.derivedData);
    }
    return hidden::cleanupMaestroSummaryCompilationCache(cache.build, cache.derivedData);
}

// Name and summary come by value so that they can be moved into the result; the version is needed
// again here for the recreatability text.
HiddenHomeCleanupProvider::Text nodeText(LocalizedMessage name, LocalizedMessage summary, const std::string& version) {
    return {std::move(name),
            LocalizedMessage::verbatim("nvm"),
            std::move(summary),
            hidden::cleanupNodeConsequence(),
            {Recreatability::Redownload{hidden::cleanupNodeRecreatability(version)}}};
}

// The downloaded forms (JAR, ZIP, program) and the unpacked one differ only in name and summary.
HiddenHomeCleanupProvider::Text firebaseText(const std::string& product, const std::string& version, bool unpacked) {
    // Name and summary both embed this title, but the version goes into the name only.
    const LocalizedMessage title = firebaseProduct(product);
    return {unpacked ? hidden::cleanupFirebaseNameUnpacked(title, version)
                     : hidden::cleanupFirebaseNameDownload(title, version),
            LocalizedMessage::verbatim("Firebase CLI"),
            unpacked ? hidden::cleanupFirebaseSummaryUnpacked(title) : hidden::cleanupFirebaseSummaryDownloaded(title),
            hidden::cleanupFirebaseConsequence(),
            {Recreatability::Redownload{hidden::cleanupFirebaseRecreatability()}}};
}

// std::visit needs a matching overload for each alternative of the variant, so a shape added to
// CleanupUnit without one here stops the build rather than showing wrong texts.
struct ShapeText {
    using Text = HiddenHomeCleanupProvider::Text;

    Text operator()(const CleanupUnit::NodeBinary& node) const {
        return nodeText(hidden::cleanupNodeName(node.version), hidden::cleanupNodeSummary(node.version), node.version);
    }
    Text operator()(const CleanupUnit::NodeSource& node) const {
        return nodeText(hidden::cleanupNodeNameSource(node.version), hidden::cleanupNodeSummarySource(node.version),
                        node.version);
    }
    Text operator()(const CleanupUnit::MaestroCache& cache) const {
        return {hidden::cleanupMaestroName(cache.cache),
                LocalizedMessage::verbatim("Maestro"),
                maestroSummary(cache),
                hidden::cleanupMaestroConsequence(),
                {Recreatability::Rebuild{hidden::cleanupMaestroRecreatability()}}};
    }
    Text operator()(const CleanupUnit::FirebaseJar& file) const {
        return firebaseText(file.product, file.version, false);
    }
    Text operator()(const CleanupUnit::FirebaseZip& file) const {
        return firebaseText(file.product, file.version, false);
    }
    Text operator()(const CleanupUnit::FirebaseProgram& file) const {
        return firebaseText(file.product, file.version, false);
    }
    Text operator()(const CleanupUnit::FirebaseUnpacked& folder) const {
        return firebaseText(folder.product, folder.version, true);
    }
    Text operator()(const CleanupUnit::SeleniumDriver& driver) const {
        // Joined from the fields as they stand, without a catalog message: driver "chromedriver",
        // version "120.0" and platform "mac-arm64" give "chromedriver 120.0 (mac-arm64)".
        return {LocalizedMessage::verbatim(driver.driver + " " + driver.version + " (" + driver.platform + ")"),
                LocalizedMessage::verbatim("Selenium Manager"),
                hidden::cleanupSeleniumDriverSummary(),
                hidden::cleanupSeleniumDriverConsequence(),
                {Recreatability::Redownload{hidden::cleanupSeleniumDriverRecreatability()}}};
    }
    // Marked Automatic, where a driver is marked Redownload; the owner is Selenium here, while a
    // driver's owner is Selenium Manager.
    Text operator()(const CleanupUnit::SeleniumManager& manager) const {
        return {LocalizedMessage::verbatim("Selenium Manager " + manager.version),
                LocalizedMessage::verbatim("Selenium"),
                hidden::cleanupSeleniumManagerSummary(),
                hidden::cleanupSeleniumManagerConsequence(),
                {Recreatability::Automatic{hidden::cleanupSeleniumManagerRecreatability()}}};
    }
};

}  // namespace

HiddenHomeCleanupProvider::Text HiddenHomeCleanupProvider::text(const CleanupUnit& unit) {
    return std::visit(ShapeText{}, unit.shape.value);
}

}  // namespace qm
