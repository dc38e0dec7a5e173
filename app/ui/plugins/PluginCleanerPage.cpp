/*
 * Lays the screen out once and afterwards only rewrites texts, visibility and check marks. The
 * constructor places the widgets, links the tab order and connects the signals. Clicks do not
 * change the widgets directly: they call the plugin model, the app model or the path actions, and
 * the models' signals lead back to refresh(), which reads the current state and shows it. Bundle
 * changes take a slower road through a single-shot timer. refresh() makes no call on the access
 * card or the formats pane.
 */
#include "app/ui/plugins/PluginCleanerPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/plugins/PluginCleanerModel.h"
#include "app/plugins/PluginPageText.h"
#include "app/ui/kit/HeadingLabel.h"
#include "app/ui/kit/PathActions.h"
#include "app/ui/kit/PausedNotice.h"
#include "app/ui/kit/RadioTabStop.h"
#include "app/ui/kit/ScreenText.h"
#include "app/ui/kit/SearchField.h"
#include "app/ui/kit/SideBySide.h"
#include "app/ui/kit/SymbolLabel.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "app/ui/plugins/PluginAccessCard.h"
#include "app/ui/plugins/PluginFormatList.h"
#include "app/ui/plugins/PluginFormatsPane.h"
#include "app/ui/plugins/PluginHostsPane.h"
#include "core/catalog/L.h"

namespace qm {

namespace {

// A rounded strip on a tint, holding a row of parts.
QFrame* tintedStrip(const QString& name, const QColor& fill, int radius) {
    // The style is tied to the object name because QLabel is a QFrame too: a plain QFrame rule
    // would also give the labels inside the strip its background and corners. Each strip therefore
    // needs a name of its own. QColor::name() gives #rrggbb, so an alpha in the fill would be
    // lost.
    auto* strip = new QFrame;
    strip->setObjectName(name);
    strip->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }").arg(name, fill.name()).arg(radius));
    return strip;
}

QHBoxLayout* stripRow(QFrame& strip) {
    auto* row = new QHBoxLayout(&strip);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    return row;
}

// Caps the label at a number of body lines so that a long text cannot push the page down. With a
// line spacing of 17 pixels, the 3 lines of hostText_ make 51 and the 2 of lastRunText_ make 34.
QLabel* wrappedLabel(int lines) {
    QLabel* label = screenText(Theme::bodyFont(), Theme::ink());
    label->setMaximumHeight(lines * QFontMetrics(Theme::bodyFont()).lineSpacing());
    return label;
}

}  // namespace

// The widgets start without a parent. The layouts under page take them in, and setWidget() then
// hands page to the scroll area, which deletes them all with itself.
PluginCleanerPage::PluginCleanerPage(AppModel& app, PluginCleanerModel& plugins, QWidget* parent)
    : QScrollArea(parent),
      app_(app),
      plugins_(plugins),
      actions_(std::make_unique<DesktopPathActions>()),
      title_(new HeadingLabel({})),
      subtitle_(screenText(Theme::bodyFont(), Theme::inkSecondary(), TextWrap::oneLine)),
      machine_(screenText(Theme::captionFont(), Theme::ink(), TextWrap::oneLine)),
      machineCapsule_(new QFrame),
      paused_(new PausedNotice(app)),
      hostBanner_(tintedStrip("hostRunning", Theme::warningTint(), 8)),
      hostText_(wrappedLabel(3)),
      checkAgain_(new ThemedButton(ButtonStyle::secondary, {})),
      lastRun_(tintedStrip("lastRun", Theme::successTint(), 8)),
      lastRunText_(wrappedLabel(2)),
      showReport_(new ThemedButton(ButtonStyle::link, {})),
      putBack_(new ThemedButton(ButtonStyle::link, {})),
      access_(new PluginAccessCard(app, plugins)),
      question_(new HeadingLabel({})),
      dawMode_(new QRadioButton),
      manualMode_(new QRadioButton),
      keptFormats_(screenText(Theme::captionFont(), Theme::inkSecondary())),
      editChoices_(new ThemedButton(ButtonStyle::link, {})),
      hosts_(new PluginHostsPane(plugins, app.localizer())),
      formats_(new PluginFormatsPane(app, plugins)) {
    // The page takes the width of the viewport. With the horizontal bar off, its parts have to fit
    // by wrapping, eliding or moving under each other, as nothing can be scrolled to sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // A DAW ticked or a scan's rows change how tall the page is: a scroll bar that came and went
    // with that would move everything sideways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab reaches the controls and scrolls them into view; the page itself takes no focus.
    setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);

    // The header: title and subtitle, and the machine capsule.
    Theme::styleText(*title_, Theme::titleFont(), Theme::ink());
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    machineCapsule_->setObjectName("machine");
    machineCapsule_->setStyleSheet(QStringLiteral("QFrame#machine { background: %1; border: 1px solid %2; "
                                                  "border-radius: 6px; }")
                                       .arg(Theme::surface().name(), Theme::border().name()));
    auto* cpu = new SymbolLabel(12);
    cpu->setSymbol("cpu", Theme::inkSecondary());
    auto* capsule = new QHBoxLayout(machineCapsule_);
    capsule->setContentsMargins(8, 4, 8, 4);
    capsule->setSpacing(5);
    capsule->addWidget(cpu);
    capsule->addWidget(machine_);
    auto* header = new QHBoxLayout;
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(machineCapsule_, 0, Qt::AlignTop);
    stack->addLayout(header);

    // The notices.
    stack->addWidget(paused_);
    auto* warning = new SymbolLabel(13);
    warning->setSymbol("exclamationmark.triangle", Theme::warning());
    QHBoxLayout* banner = stripRow(*hostBanner_);
    banner->addWidget(warning);
    banner->addWidget(hostText_, 1);
    banner->addSpacing(8);
    banner->addWidget(checkAgain_);
    stack->addWidget(hostBanner_);
    auto* done = new SymbolLabel(13);
    done->setSymbol("checkmark.circle", Theme::success());
    QHBoxLayout* lastRun = stripRow(*lastRun_);
    lastRun->addWidget(done);
    lastRun->addWidget(lastRunText_, 1);
    lastRun->addSpacing(8);
    lastRun->addWidget(showReport_);
    lastRun->addWidget(putBack_);
    stack->addWidget(lastRun_);

    stack->addWidget(access_);

    // How the user chooses.
    Theme::styleText(*question_, Theme::bodyStrongFont(), Theme::ink());
    // The group keeps exactly one of the two buttons checked once refresh() has checked the first,
    // and refresh() reaches it again through dawMode_->group().
    auto* modes = new QButtonGroup(this);
    modes->addButton(dawMode_);
    modes->addButton(manualMode_);
    keptFormats_->setMaximumHeight(2 * QFontMetrics(Theme::captionFont()).lineSpacing());
    auto* choice = new QHBoxLayout;
    choice->setSpacing(16);
    choice->addWidget(dawMode_);
    choice->addWidget(manualMode_);
    choice->addWidget(keptFormats_, 1);
    choice->addWidget(editChoices_);
    choice->addStretch();
    auto* mode = new QVBoxLayout;
    mode->setSpacing(6);
    mode->addWidget(question_);
    mode->addLayout(choice);
    stack->addLayout(mode);

    // On a narrow window the formats go under the DAWs rather than out of sight beside them.
    auto* panes = new SideBySide(14);
    panes->addWidget(hosts_, 0, Qt::AlignTop);
    panes->addWidget(formats_, 1, Qt::AlignTop);
    stack->addWidget(panes);
    // Takes up the spare height, so on a tall window the parts stay at the top instead of
    // spreading out.
    stack->addStretch();
    setWidget(page);
    QPalette canvas = palette();
    canvas.setColor(QPalette::Window, Theme::canvas());
    setPalette(canvas);
    // setWidget() turns background filling on for the page, which then paints the Window colour of
    // its own palette. The canvas colour is needed here as well as on the viewport.
    page->setPalette(canvas);
    viewport()->setPalette(canvas);

    // Tab reads the panes as the eye does: the search and the scan button at the top of the
    // formats pane come before the host boxes beside and below them, the list last.
    std::vector<QWidget*> chain{manualMode_, editChoices_, &formats_->searchField().field(),
                                &formats_->searchField().clearButton(), &formats_->scanButton()};
    // One chain serves both modes, since Tab skips hidden widgets: the host boxes drop out in
    // manual mode and the edit link in DAW mode.
    for (DAWFamily family : PluginHostsPane::families) chain.push_back(&hosts_->familyBox(family));
    chain.push_back(&hosts_->otherHostBox());
    chain.push_back(&formats_->list());
    // setTabOrder() puts the second widget right after the first, so the pairs have to run from
    // front to back. Both must be in the same window, which is why this waits until the layouts
    // hold them.
    for (std::size_t next = 1; next < chain.size(); ++next) setTabOrder(chain[next - 1], chain[next]);

    connect(checkAgain_, &QPushButton::clicked, this, [this] { plugins_.scan(); });
    // The run is looked up at the click, not when connecting, so the button follows the latest
    // run. A run without a report does nothing.
    connect(showReport_, &QPushButton::clicked, this, [this] {
        if (plugins_.lastRun() && plugins_.lastRun()->reportURL) actions_->reveal(*plugins_.lastRun()->reportURL);
    });
    connect(putBack_, &QPushButton::clicked, this, [this] { app_.setSidebar(SidebarItem::putBack); });
    // These listen to clicked, not toggled: setChecked() in refresh() emits toggled but not
    // clicked, so showing the model's mode does not set it again.
    connect(dawMode_, &QRadioButton::clicked, this, [this] { plugins_.setMode(PluginChoiceMode::daw); });
    connect(manualMode_, &QRadioButton::clicked, this, [this] { plugins_.setMode(PluginChoiceMode::manual); });
    // Going back to DAW mode is what makes the host pane visible again, in refresh().
    connect(editChoices_, &QPushButton::clicked, this, [this] { plugins_.setMode(PluginChoiceMode::daw); });
    bundlesSettled_.setSingleShot(true);
    bundlesSettled_.setInterval(100);
    connect(&bundlesSettled_, &QTimer::timeout, this, &PluginCleanerPage::refresh);
    connect(&plugins_, &PluginCleanerModel::bundlesChanged, this, [this] {
        // A running timer is left alone. With bundles at 0, 30 and 60 ms the refresh comes at 100
        // ms; restarting at each one would put it off for as long as they kept coming.
        if (!bundlesSettled_.isActive()) bundlesSettled_.start();
    });
    // These signals refresh at once, without the timer's delay.
    for (auto signal :
         {&PluginCleanerModel::stateChanged, &PluginCleanerModel::lastRunChanged, &PluginCleanerModel::hostsChanged}) {
        connect(&plugins_, signal, this, &PluginCleanerPage::refresh);
    }
    for (auto signal : {&AppModel::settingsChanged, &AppModel::flowChanged, &AppModel::settingsProblemChanged}) {
        connect(&app_, signal, this, &PluginCleanerPage::refresh);
    }
    // The host choices live in the settings, which a reset or a failed save may change.
    connect(&app_, &AppModel::settingsChanged, hosts_, &PluginHostsPane::refresh);
    connect(&app_.localizer(), &Localizer::choiceChanged, this, &PluginCleanerPage::refresh);
    refresh();
}

// Defined here because deleting the unique_ptr's object needs the complete PathActions type, which
// the header only declares.
PluginCleanerPage::~PluginCleanerPage() = default;

// The old actions are destroyed and the next click uses the new ones. They must not be null, as
// the report button calls them without a test. The formats list has its own actions, which this
// does not change.
void PluginCleanerPage::setPathActions(std::unique_ptr<PathActions> actions) { actions_ = std::move(actions); }

// Can be called at any time and as often as needed: it sets each value from the models again and
// depends on nothing from the call before.
void PluginCleanerPage::refresh() {
    // A refresh still waiting on the timer would only show what this one shows now, so it is
    // dropped.
    bundlesSettled_.stop();
    const Localizer& localizer = app_.localizer();
    title_->setText(localizer.qtext(L::plugins::pageTitle()));
    subtitle_->setText(localizer.qtext(L::plugins::pageSubtitle()));
    machine_->setText(QString::fromStdString(plugins_.machineLine()));
    machineCapsule_->setToolTip(localizer.qtext(plugins_.machine().helpText()));

    // Only the first notice shows; the model sorts them.
    const std::vector<std::string> notices = plugins_.runningHostNotices();
    hostBanner_->setVisible(!notices.empty());
    // front() is allowed only on a list that is not empty, hence the test; with no notice the text
    // is cleared too.
    hostText_->setText(notices.empty() ? QString() : QString::fromStdString(notices.front()));
    checkAgain_->setText(localizer.qtext(L::common::checkAgain()));
    checkAgain_->setEnabled(plugins_.canScan());

    const auto& run = plugins_.lastRun();
    lastRun_->setVisible(run.has_value());
    lastRunText_->setText(run ? localizer.qtext(PluginPageText::lastRun(*run)) : QString());
    showReport_->setText(localizer.qtext(L::plugins::lastRunShowReport()));
    // A run without a report hides only this link; the strip and its put-back link stay.
    showReport_->setVisible(run && run->reportURL);
    putBack_->setText(localizer.qtext(L::common::putBack()));

    const PluginChoices choices = plugins_.choices();
    const bool manual = choices.mode == PluginChoiceMode::manual;
    question_->setText(localizer.qtext(L::plugins::modeQuestion()));
    dawMode_->setText(localizer.qtext(L::plugins::modeDaw()));
    manualMode_->setText(localizer.qtext(L::plugins::modeManual()));
    // Qt refuses to uncheck the checked button of an exclusive group. Going from DAW to manual,
    // this line changes nothing and the next one checks manualMode_, which unchecks dawMode_.
    // Going back, this line alone does the change.
    dawMode_->setChecked(!manual);
    manualMode_->setChecked(manual);
    // Comes after both setChecked() calls, so that it goes by the new checked button.
    placeTabStopAtChecked(*dawMode_->group());
    keptFormats_->setVisible(manual);
    keptFormats_->setText(localizer.qtext(PluginPageText::keptFormats(choices, plugins_.detectedFamilies())));
    editChoices_->setVisible(manual);
    editChoices_->setText(localizer.qtext(L::plugins::modeEditDAWChoices()));
    // Only the host pane leaves in manual mode; the formats pane serves both modes.
    hosts_->setVisible(!manual);
}

}  // namespace qm
