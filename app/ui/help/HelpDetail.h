#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace qm {

class HelpController;
struct HelpCatalog;

// The help window's reading column: the English notice when the interface is not English, then
// the page that the controller's state and destination call for (progress, the load failure,
// the index, an article or the missing page). A new destination starts at the top.
class HelpDetail final : public QWidget {
    Q_OBJECT

public:
    explicit HelpDetail(HelpController& controller, QWidget* parent = nullptr);

    // The widgets of the page on show, in order, the notice first when there is one.
    QWidget& page() { return *page_; }
    QScrollArea& scrollArea() { return *scroll_; }

    static constexpr int pageWidth = 680;

signals:
    // A new page is on show, with new controls.
    void pageBuilt();

private:
    void rebuild(bool toTop);
    void addNotice();
    void addTitle(const QString& text);
    void addText(const QString& text);
    void addIndex(const HelpCatalog& catalog);
    void addArticle(const HelpCatalog& catalog, const std::string& id);
    void addMissing(const std::string& id);
    void addFailure(const std::string& message);

    HelpController& controller_;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
};

}  // namespace qm
