#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QObject>

#include "app/help/HelpCatalog.h"
#include "app/help/HelpSearchIndex.h"
#include "core/catalog/LocalizedMessage.h"

namespace qm {

// A page of the help window: a topic, an id that names no topic, or the list of all topics.
struct HelpDestination {
    enum class Kind { topic, missing, index };
    Kind kind = Kind::index;
    std::string id;

    static HelpDestination topic(std::string id) { return {Kind::topic, std::move(id)}; }
    static HelpDestination missing(std::string id) { return {Kind::missing, std::move(id)}; }
    static HelpDestination index() { return {}; }
    bool operator==(const HelpDestination&) const = default;
};

// How the help actions reach the system: the clipboard and the opening of addresses. Each answers
// whether the system took the request.
struct HelpActionHandler {
    std::function<bool(const std::string& text)> copy;
    std::function<bool(const std::string& url)> open;
};

enum class HelpActionOutcome { copied, copyFailed, composeRequested, composeFailed, privacyFailed };

// The one model behind the help window, on the GUI thread: loads the manual once, keeps the page
// on show with its back and forward history, searches as the query changes, renders help texts
// with quoted labels in the app's language and carries out the help actions.
class HelpController final : public QObject {
    Q_OBJECT

public:
    struct NotLoaded {
        bool operator==(const NotLoaded&) const = default;
    };
    struct Loaded {
        HelpCatalog catalog;
        bool operator==(const Loaded&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    using LoadState = std::variant<NotLoaded, Loaded, Failed>;

    struct Setup {
        HelpTarget target = HelpTarget::website;
        // The folder holding the help folders; none when the bundle has no resources.
        std::optional<std::string> resourceRoot;
        // The window supplies the clipboard and the workspace; without them every action fails.
        HelpActionHandler actions;
        // Renders a quoted label's message in the app's language.
        std::function<std::string(const LocalizedMessage&)> resolveLabel;
        std::string language = "en";
    };

    // The app's setup: the bundle's resources and the shared Localizer; no actions yet.
    static Setup appSetup();

    explicit HelpController(Setup setup, QObject* parent = nullptr);

    HelpTarget target() const { return target_; }
    const LoadState& state() const { return state_; }
    const HelpCatalog* catalog() const;
    const HelpDestination& destination() const { return destination_; }
    const std::vector<HelpDestination>& backStack() const { return backStack_; }
    const std::vector<HelpDestination>& forwardStack() const { return forwardStack_; }
    const std::string& query() const { return query_; }
    const std::vector<std::string>& results() const { return results_; }
    const std::optional<HelpSearchIndex>& index() const { return index_; }
    const std::string& language() const { return language_; }
    std::int64_t searchFocusRequest() const { return searchFocusRequest_; }
    std::optional<HelpActionOutcome> lastOutcome() const { return lastOutcome_; }

    // Searches again when the text changes.
    void setQuery(std::string query);
    // Leaves the index as it is until `rebuildIndex`.
    void setLanguage(std::string language);
    void requestSearchFocus();

    // Reads the manual once, on a worker; the state changes when it is read or failed.
    void load();
    bool isLoading() const { return loading_; }
    void rebuildIndex();
    void search();

    std::string text(const HelpText& helpText) const;
    std::optional<std::string> topicTitle(const std::string& id) const;
    bool isSearching() const;

    void open(const HelpDestination& destination);
    void openTopic(const std::string& id);
    void goBack();
    void goForward();
    void showIndex();

    void copySupportAddress();
    void composeSupportMail();
    void openPrivacyPolicy();

signals:
    void stateChanged();
    void destinationChanged();
    void historyChanged();
    void queryChanged();
    void resultsChanged();
    void indexChanged();
    void languageChanged();
    void searchFocusRequestChanged();
    void lastOutcomeChanged();

private:
    enum class Direction { back, forward };
    // Steps one page along the history, the page on show going to the other stack.
    void travel(Direction direction);
    void setDestination(HelpDestination destination);
    void setState(LoadState state);
    void setResults(std::vector<std::string> results);
    void setLastOutcome(std::optional<HelpActionOutcome> outcome);
    void setHistory(std::vector<HelpDestination> back, std::vector<HelpDestination> forward);

    HelpTarget target_;
    std::optional<std::string> resourceRoot_;
    HelpActionHandler actions_;
    std::function<std::string(const LocalizedMessage&)> resolveLabel_;
    LoadState state_;
    bool loading_ = false;
    HelpDestination destination_;
    std::vector<HelpDestination> backStack_;
    std::vector<HelpDestination> forwardStack_;
    std::string query_;
    std::vector<std::string> results_;
    std::optional<HelpSearchIndex> index_;
    std::string language_;
    std::int64_t searchFocusRequest_ = 0;
    std::optional<HelpActionOutcome> lastOutcome_;
};

}  // namespace qm
