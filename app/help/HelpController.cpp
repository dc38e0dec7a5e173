/*
 * Drives the help window from one state: load() reads the manual on a worker, setState() stores
 * the result, and rebuildIndex() and search() then derive the index and the result list from it.
 * Opening a page, going back and going forward change the history first, then the page, and then
 * clear the last action's outcome. The private setters store a value before they emit, so a slot
 * reads the new one; those for page, results and outcome stay silent when nothing changed.
 */
#include "app/help/HelpController.h"

#include "app/help/HelpAddresses.h"
#include "app/help/HelpCatalogLoader.h"
#include "app/help/HelpLabelTable.h"
#include "app/help/HelpObjectReader.h"
#include "app/model/Localizer.h"
#include "app/model/MainBundle.h"
#include "app/model/WorkerFlow.h"
#include "core/base/UnicodeText.h"

namespace qm {

HelpController::Setup HelpController::appSetup() {
    Setup setup;
    // Without a bundle the root stays unset, and load() then fails at once without starting a
    // worker.
    if (const auto bundle = MainBundle::main()) setup.resourceRoot = bundle->resourcesPath();
    setup.resolveLabel = [](const LocalizedMessage& message) { return Localizer::shared().text(message); };
    return setup;
}

HelpController::HelpController(Setup setup, QObject* parent)
    : QObject(parent),
      target_(setup.target),
      resourceRoot_(std::move(setup.resourceRoot)),
      actions_(std::move(setup.actions)),
      resolveLabel_(std::move(setup.resolveLabel)),
      language_(std::move(setup.language)) {
    // Gives text() a function to call in any case, as an empty std::function would throw.
    if (!resolveLabel_) resolveLabel_ = [](const LocalizedMessage& message) { return message.english; };
}

// Null before the load ends and after a failed one. The pointer leads into state_, so it must not
// be kept across setState().
const HelpCatalog* HelpController::catalog() const {
    const auto* loaded = std::get_if<Loaded>(&state_);
    return loaded != nullptr ? &loaded->catalog : nullptr;
}

void HelpController::setQuery(std::string query) {
    if (query == query_) return;
    query_ = std::move(query);
    // Slots on this signal still see the old results; search() replaces them next.
    emit queryChanged();
    search();
}

void HelpController::setLanguage(std::string language) {
    if (language == language_) return;
    language_ = std::move(language);
    emit languageChanged();
}

void HelpController::requestSearchFocus() {
    // A count rather than a flag, so that asking twice gives two changes.
    ++searchFocusRequest_;
    emit searchFocusRequestChanged();
}

void HelpController::load() {
    // A failed load is final here: the state is no longer NotLoaded, so a second call does
    // nothing.
    if (!std::holds_alternative<NotLoaded>(state_) || loading_) return;
    if (!resourceRoot_) return setState(Failed{"The app's resources could not be found."});
    // The manual is dozens of files: they are read on a worker while the page shows its progress.
    loading_ = true;
    WorkerFlow::run(
        this,
        [target = target_, root = *resourceRoot_] { return HelpCatalogLoader::load(target, root, helpLabelKeys()); },
        [this](WorkOutcome<HelpCatalog> loaded) {
            // Cleared before setState() emits, so a slot on stateChanged finds isLoading() false.
            loading_ = false;
            // The loader's message is English and names the file and the problem.
            if (auto failure = loaded.failure()) return setState(Failed{failure->english});
            setState(Loaded{std::move(loaded.value())});
        });
}

void HelpController::setState(LoadState state) {
    state_ = std::move(state);
    // A topic asked for before the manual was in could not be found then; it may be there now.
    const auto* loaded = catalog();
    if (destination_.kind == HelpDestination::Kind::missing && loaded != nullptr &&
        loaded->topic(destination_.id) != nullptr) {
        // Swaps the page in place, which adds no step to the history.
        setDestination(HelpDestination::topic(destination_.id));
    }
    emit stateChanged();
    rebuildIndex();
}

void HelpController::rebuildIndex() {
    if (const auto* loaded = catalog()) {
        index_.emplace(*loaded, language_, [this](const HelpText& helpText) { return text(helpText); });
        emit indexChanged();
        search();
        return;
    }
    index_.reset();
    emit indexChanged();
    setResults({});
}

void HelpController::search() { setResults(index_ ? index_->search(query_) : std::vector<std::string>{}); }

std::string HelpController::text(const HelpText& helpText) const {
    const auto label = [this](const std::string& key) {
        const auto& table = helpLabelTable();
        const auto found = table.find(key);
        // A key absent from the table is shown as it is.
        return found == table.end() ? key : resolveLabel_(found->second);
    };
    return std::visit(
        [&](const auto& value) -> std::string {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, HelpText::Verbatim>) {
                return value.text;
            } else if constexpr (std::is_same_v<Value, HelpText::Label>) {
                return label(value.key);
            } else {
                std::string joined;
                // Pieces are joined with nothing between them, so any space must be in the pieces
                // themselves.
                for (const auto& piece : value.pieces) {
                    if (const auto* verbatim = std::get_if<HelpText::Verbatim>(&piece)) {
                        joined += verbatim->text;
                    } else {
                        joined += label(std::get<HelpText::Label>(piece).key);
                    }
                }
                return joined;
            }
        },
        helpText.value);
}

std::optional<std::string> HelpController::topicTitle(const std::string& id) const {
    const auto* loaded = catalog();
    const auto* topic = loaded != nullptr ? loaded->topic(id) : nullptr;
    if (topic == nullptr) return std::nullopt;
    return text(topic->title);
}

// Any Unicode white space counts, as an ideographic or no-break space typed alone.
bool HelpController::isSearching() const { return !trimmed(query_).empty(); }

void HelpController::open(const HelpDestination& destination) {
    if (destination == destination_) return;
    // Going somewhere new drops the forward pages: on B with back [A] and forward [C], opening D
    // leaves back [A, B] and forward empty.
    auto back = backStack_;
    back.push_back(destination_);
    setHistory(std::move(back), {});
    setDestination(destination);
    setLastOutcome(std::nullopt);
}

void HelpController::openTopic(const std::string& id) {
    const auto* loaded = catalog();
    // Before the load ends an existing topic counts as missing too; setState() corrects the page
    // on show later.
    open(loaded != nullptr && loaded->topic(id) != nullptr ? HelpDestination::topic(id) : HelpDestination::missing(id));
}

void HelpController::goBack() { travel(Direction::back); }

void HelpController::goForward() { travel(Direction::forward); }

void HelpController::travel(Direction direction) {
    // Works on copies so that historyChanged comes once, with both stacks final. With back [A, B]
    // and C on show, going back leaves back [A], forward [C] and B on show.
    auto back = backStack_;
    auto forward = forwardStack_;
    auto& from = direction == Direction::back ? back : forward;
    auto& to = direction == Direction::back ? forward : back;
    if (from.empty()) return;
    HelpDestination next = std::move(from.back());
    from.pop_back();
    to.push_back(destination_);
    setHistory(std::move(back), std::move(forward));
    setDestination(std::move(next));
    setLastOutcome(std::nullopt);
}

void HelpController::showIndex() {
    setDestination(HelpDestination::index());
    setHistory({}, {});
    setQuery("");
    setLastOutcome(std::nullopt);
}

void HelpController::copySupportAddress() {
    const bool copied = actions_.copy && actions_.copy(std::string(helpSupportAddress));
    setLastOutcome(copied ? HelpActionOutcome::copied : HelpActionOutcome::copyFailed);
}

void HelpController::composeSupportMail() {
    // True means that the system took the mailto address, not that a mail was sent. A handler that
    // was not supplied counts as a failure.
    const bool opened = actions_.open && actions_.open("mailto:" + std::string(helpSupportAddress));
    setLastOutcome(opened ? HelpActionOutcome::composeRequested : HelpActionOutcome::composeFailed);
}

void HelpController::openPrivacyPolicy() {
    if (target_ != HelpTarget::appStore) return;
    const bool opened = actions_.open && actions_.open(std::string(privacyPolicyURL));
    // Success has no outcome of its own, so it clears whatever an earlier action left.
    setLastOutcome(opened ? std::nullopt : std::optional(HelpActionOutcome::privacyFailed));
}

void HelpController::setDestination(HelpDestination destination) {
    if (destination == destination_) return;
    destination_ = std::move(destination);
    emit destinationChanged();
}

void HelpController::setResults(std::vector<std::string> results) {
    if (results == results_) return;
    results_ = std::move(results);
    emit resultsChanged();
}

void HelpController::setLastOutcome(std::optional<HelpActionOutcome> outcome) {
    if (outcome == lastOutcome_) return;
    lastOutcome_ = outcome;
    emit lastOutcomeChanged();
}

void HelpController::setHistory(std::vector<HelpDestination> back, std::vector<HelpDestination> forward) {
    backStack_ = std::move(back);
    forwardStack_ = std::move(forward);
    // Emitted on each call, even when both stacks are unchanged; both are stored by then, so a
    // slot sees a matching pair.
    emit historyChanged();
}

}  // namespace qm
