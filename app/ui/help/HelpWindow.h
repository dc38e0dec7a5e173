#pragma once

#include <QMainWindow>

namespace qm {

class HelpController;
class HelpDetail;
class HelpSidebar;
class Localizer;
class ThemedButton;

// The help reader beside the app: topics and search on the left, the page on the right, and
// Back, Forward and Index above. Everything shown comes from the controller. Each showing loads
// the guide (once) and matches its search to the interface language; closing returns to the
// index with an empty search.
class HelpWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{900, 680};
    static constexpr QSize minimumContentSize{720, 460};

    HelpWindow(HelpController& controller, Localizer& localizer, QWidget* parent = nullptr);

    HelpController& controller() { return controller_; }
    HelpSidebar& sidebar() { return *sidebar_; }
    HelpDetail& detail() { return *detail_; }
    ThemedButton& backButton() { return *back_; }
    ThemedButton& forwardButton() { return *forward_; }
    ThemedButton& indexButton() { return *index_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeToolbar();
    void syncLanguage();
    void refreshButtons();
    void orderTabs();

    HelpController& controller_;
    Localizer& localizer_;
    HelpSidebar* sidebar_;
    HelpDetail* detail_;
    ThemedButton* back_;
    ThemedButton* forward_;
    ThemedButton* index_;
};

}  // namespace qm
