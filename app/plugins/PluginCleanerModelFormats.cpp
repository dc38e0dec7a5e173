// The formats pane's views of the bundles: each format's bundles, the search, counts and notices.
#include <algorithm>

#include <QCollator>
#include <QString>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "core/plugins/MachOHeader.h"

namespace qm {

namespace {

// QChar::isSpace is also true for these characters, so trimmedSearch asks here to tell them from
// plain white space.
bool isLineBreak(QChar character) {
    switch (character.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return false;
    }
}

// White space comes off both ends, line breaks stay.
QString trimmedSearch(const std::string& search) {
    const QString text = QString::fromStdString(search);
    const auto trimmable = [](QChar character) { return character.isSpace() && !isLineBreak(character); };
    // The two indexes close in from both ends and stop at the first character that stays. For "
    // eq \n" the leading spaces go, but the final line break stops the second loop, so the space
    // before it stays too. Text of nothing but spaces ends with begin equal to end and gives an
    // empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trimmable(text[begin])) ++begin;
    while (end > begin && trimmable(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

}  // namespace

// Built on first use and then reused until groups_ is emptied. The lists hold pointers into
// bundles_, so groups_ must be reset whenever entries of bundles_ are added, removed or regrouped,
// or callers read stale or dangling pointers.
const std::vector<const Candidate*>& PluginCleanerModel::bundlesOfGroup(const std::string& group) const {
    if (!groups_) {
        groups_.emplace();
        for (const auto& [id, bundle] : bundles_) (*groups_)[bundle.group].push_back(&bundle);
    }
    // The result is a reference, so an unknown group needs an empty list that outlives the call.
    static const std::vector<const Candidate*> none;
    const auto found = groups_->find(group);
    return found == groups_->end() ? none : found->second;
}

// Hands out copies that stay valid when bundles_ changes. A bundle is found only if its group text
// equals displayName of the format.
std::vector<Candidate> PluginCleanerModel::allBundles(PluginFormat format) const {
    std::vector<Candidate> found;
    for (const Candidate* bundle : bundlesOfGroup(displayName(format))) found.push_back(*bundle);
    return found;
}

std::vector<Candidate> PluginCleanerModel::visibleBundles(PluginFormat format) const {
    std::vector<Candidate> sorted;
    for (const Candidate* bundle : shownBundles(format)) sorted.push_back(*bundle);
    return sorted;
}

// The pointers lead into bundles_ and hold only until it changes; visibleBundles copies them for
// longer use.
std::vector<const Candidate*> PluginCleanerModel::shownBundles(PluginFormat format) const {
    const QString needle = trimmedSearch(search_);
    const auto render = [this](const LocalizedMessage& message) {
        return QString::fromStdString(app_ ? app_->localizer().text(message) : message.english);
    };
    const auto matches = [&](const Candidate& bundle, const QString& name) {
        const auto has = [&needle](const QString& text) { return text.contains(needle, Qt::CaseInsensitive); };
        // The English name and owner are tried beside the rendered ones, so an English search term
        // still matches when the interface runs in another language.
        if (has(name) || has(QString::fromStdString(bundle.name.english)) ||
            has(QString::fromStdString(bundle.location))) {
            return true;
        }
        return bundle.owner() && (has(render(*bundle.owner())) || has(QString::fromStdString(bundle.owner()->english)));
    };
    // The interface language's order, as a file viewer shows names: digit runs by their value.
    QCollator collator(app_ ? app_->localizer().locale() : QLocale());
    // With numeric mode "EQ 2" comes before "EQ 10"; by plain characters it would come after.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Shown {
        QCollatorSortKey key;
        const Candidate* bundle;
    };
    // The sort key is worked out once per shown bundle, so sorting compares ready keys instead of
    // collating the same names again and again.
    std::vector<Shown> shown;
    for (const Candidate* bundle : bundlesOfGroup(displayName(format))) {
        const QString name = render(bundle->name);
        if (!needle.isEmpty() && !matches(*bundle, name)) continue;
        shown.push_back({collator.sortKey(name), bundle});
    }
    std::ranges::sort(shown, [](const Shown& a, const Shown& b) { return a.key.compare(b.key) < 0; });
    std::vector<const Candidate*> sorted;
    sorted.reserve(shown.size());
    for (const Shown& item : shown) sorted.push_back(item.bundle);
    return sorted;
}

PluginFormatSummary PluginCleanerModel::formatSummary(PluginFormat format) const {
    // Eligibility is taken once before the loop, so each bundle is judged against the same state.
    // Without an app nothing is selectable and the whole total counts as kept.
    const PluginEligibility judged = eligibility();
    PluginFormatSummary summary;
    std::vector<SizeMeasurement> sizes;
    for (const Candidate* each : bundlesOfGroup(displayName(format))) {
        const Candidate& bundle = *each;
        ++summary.total;
        sizes.push_back(bundle.size);
        const auto& plugin = bundle.pluginSummary();
        if (plugin && MachOHeader::isIntelOnly(plugin->architectures)) ++summary.intelOnly;
        if (!plugin || std::holds_alternative<BinaryArchitectures::Unknown>(plugin->architectures.value)) {
            ++summary.unknownArchitecture;
        }
        if (judged.isSelectable(bundle)) ++summary.selectable;
    }
    // Sizes are gathered first because sharing shows only across the whole list: a 10 MB file
    // hard-linked into two bundles adds 10 MB, not 20.
    for (const ByteCount& bytes : SizeMeasurement::uniqueBytes(sizes)) summary.bytes.bytes += bytes.bytes;
    summary.kept = summary.total - summary.selectable;
    return summary;
}

std::vector<PluginRootCoverage> PluginCleanerModel::rootsOfFormat(PluginFormat format) const {
    std::vector<PluginRootCoverage> found;
    for (const PluginRootCoverage& coverage : roots_) {
        if (coverage.root.format == format) found.push_back(coverage);
    }
    return found;
}

// The set drops repeats, so one host that blocks twenty bundles with the same message gives one
// notice. Notices come out in the byte order of their rendered text.
std::vector<std::string> PluginCleanerModel::runningHostNotices() const {
    std::set<std::string> texts;
    for (const auto& [id, bundle] : bundles_) {
        for (const Restriction& restriction : bundle.restrictions()) {
            if (!PluginEligibility::isHostRunning(restriction)) continue;
            const LocalizedMessage message = restriction.message();
            texts.insert(app_ ? app_->localizer().text(message) : message.english);
        }
    }
    return {texts.begin(), texts.end()};
}

}  // namespace qm
