#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace qm {

class HelpController;
class ThemedButton;

// The help window's sidebar: the search field, then the search results or the topics by group
// (only once the guide is loaded), and the way to support. The open article's row is selected;
// picking a row opens its topic.
class HelpSidebar final : public QWidget {
    Q_OBJECT

public:
    explicit HelpSidebar(HelpController& controller, QWidget* parent = nullptr);

    QLineEdit& searchField() { return *search_; }
    QListWidget& list() { return *list_; }
    ThemedButton& contactButton() { return *contact_; }

    // The item role that holds a row's topic id; headings and the no-match row have none.
    static constexpr int topicRole = Qt::UserRole;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Down or Return in the search field moves into the list at its first topic and opens it;
    // false when the list has none.
    bool enterList();
    void refill();
    void select();
    void addHeading(const QString& title);
    void addTopic(const QString& title, const std::string& id);

    HelpController& controller_;
    QLineEdit* search_;
    QListWidget* list_;
    ThemedButton* contact_;
};

}  // namespace qm
