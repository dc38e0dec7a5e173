/*
 * Stacks captioned rows in one column: addRow makes a caption with an empty row below it, and the
 * constructor fills that row with controls. Their states are set through constructor arguments and
 * setters, not through input, so pressed or disabled controls can stand beside plain ones. Widgets
 * are created without a parent and come to belong to the window when a layout takes them. The
 * order matters at both ends: the theme is applied before the first control is made, and the
 * height is fixed after the last row is in.
 */
#include "tests/app/ui/kit/ControlGallery.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/Localizer.h"
#include "app/ui/kit/Card.h"
#include "app/ui/kit/ClassBadge.h"
#include "app/ui/kit/ClassTabs.h"
#include "app/ui/kit/CountBadge.h"
#include "app/ui/kit/KeyValueRow.h"
#include "app/ui/kit/ProviderSymbol.h"
#include "app/ui/kit/ReviewCheckbox.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/kit/Symbols.h"
#include "app/ui/kit/Theme.h"
#include "app/ui/kit/ThemedButton.h"
#include "core/catalog/L.h"
#include "core/model/ItemClass.h"

namespace qm::testing {

namespace {

// The column must already be installed on a widget, so that the caption gets its parent at once.
// The returned row belongs to the column; callers fill it but do not delete it.
QHBoxLayout* addRow(QVBoxLayout& column, const QString& caption) {
    auto* label = new QLabel(caption);
    Theme::styleText(*label, Theme::captionFont(), Theme::inkTertiary());
    column.addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    column.addLayout(row);
    return row;
}

// The flags are independent and come in the order destructive, pressed, enabled: false, false,
// false gives a button that is only disabled. setDown changes the look without emitting pressed or
// clicked.
ThemedButton* button(ButtonStyle style, const QString& text, bool destructive = false, bool pressed = false,
                     bool enabled = true) {
    auto* result = new ThemedButton(style, text);
    result->setDestructive(destructive);
    result->setDown(pressed);
    result->setEnabled(enabled);
    return result;
}

}  // namespace

ControlGallery::ControlGallery(const Localizer& localizer) {
    const auto text = [&localizer](const LocalizedMessage& message) { return localizer.qtext(message); };
    // Works on the application object, which must exist before a gallery is built, and so affects
    // more than this window.
    Theme::applyTo(*qApp);
    setAutoFillBackground(true);
    // The width is fixed first, because the height at the end is worked out from it.
    setFixedWidth(760);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addWidget(new ScreenHeader(text(L::settings::protectionTitle()), text(L::settings::protectionSubtitle())));

    auto* boxes = addRow(*column, "ReviewCheckbox: off, on, mixed; then the same disabled");
    // Enabled boxes come first, then the disabled ones, in the order the caption gives.
    for (const bool enabled : {true, false}) {
        for (const auto mark : {ReviewCheckbox::Mark::off, ReviewCheckbox::Mark::on, ReviewCheckbox::Mark::mixed}) {
            boxes->addWidget(new ReviewCheckbox(mark, enabled, "", localizer));
        }
    }
    // The stretch at the end of a row takes the spare width, so the controls stay together at the
    // leading edge.
    boxes->addStretch();

    const QString review = text(L::common::reviewDeletionPlan());
    const QString remove = text(L::common::remove());
    auto* primary = addRow(*column, "PrimaryButtonStyle: plain, pressed, destructive, disabled, with a symbol");
    primary->addWidget(button(ButtonStyle::primary, review));
    primary->addWidget(button(ButtonStyle::primary, review, false, true));
    primary->addWidget(button(ButtonStyle::primary, remove, true));
    primary->addWidget(button(ButtonStyle::primary, review, false, false, false));
    auto* withSymbol = button(ButtonStyle::primary, text(L::common::revealInFinder()));
    withSymbol->setSymbol("folder");
    primary->addWidget(withSymbol);
    primary->addStretch();

    const QString cancel = text(L::common::cancel());
    auto* secondary = addRow(*column, "SecondaryButtonStyle: plain, pressed, destructive, disabled");
    secondary->addWidget(button(ButtonStyle::secondary, cancel));
    secondary->addWidget(button(ButtonStyle::secondary, cancel, false, true));
    secondary->addWidget(button(ButtonStyle::secondary, remove, true));
    secondary->addWidget(button(ButtonStyle::secondary, cancel, false, false, false));
    secondary->addStretch();

    const QString recommended = text(L::roomfind::footerSelectRecommended());
    auto* links = addRow(*column, "LinkButtonStyle: plain, pressed, disabled");
    links->addWidget(button(ButtonStyle::link, recommended));
    links->addWidget(button(ButtonStyle::link, text(L::common::clearSelection()), false, true));
    links->addWidget(button(ButtonStyle::link, recommended, false, false, false));
    links->addStretch();

    auto* badges = addRow(*column, "ClassBadge of every class, and of access required");
    for (const auto itemClass : {ItemClass::recreatable, ItemClass::reviewFirst, ItemClass::personalData,
                                 ItemClass::protected_, ItemClass::notInspected}) {
        badges->addWidget(new ClassBadge(ClassStyle::forItemClass(itemClass), localizer));
    }
    // Access required is not a class of its own: it is the look of notInspected under another
    // label. The style is a copy, so changing its label leaves the badge made in the loop as it
    // was.
    auto accessRequired = ClassStyle::forItemClass(ItemClass::notInspected);
    accessRequired.label = L::class_::accessRequired();
    badges->addWidget(new ClassBadge(accessRequired, localizer));
    badges->addStretch();
    auto* counts = addRow(*column, "CountBadge");
    counts->addWidget(new CountBadge("3"));
    // The badge takes finished text, so the thousands separator is part of what is passed in.
    counts->addWidget(new CountBadge("1,024"));
    counts->addStretch();

    auto* tabs = new ClassTabs(localizer);
    tabs->setCurrent(1);
    // A tab does not select itself when clicked. This connection makes the strip its own owner, so
    // that clicks move the selection in the gallery too.
    connect(tabs, &ClassTabs::chosen, tabs, &ClassTabs::setCurrent);
    // The left alignment keeps the strip at its preferred width; without it the row would stretch
    // it.
    addRow(*column, "ClassTabs (Re-creatable selected)")->addWidget(tabs, 0, Qt::AlignLeft);

    auto* cards = addRow(*column, "Card, plain and dashed; KeyValueRow");
    auto* plain = new Card(false);
    const QString location = text(L::inspector::duplicateLocation());
    plain->content().addWidget(new KeyValueRow(location, "~/Library/Caches/Homebrew"));
    plain->content().addWidget(
        new KeyValueRow(text(L::settings::protectionTitle()), text(L::settings::protectionSubtitle())));
    auto* dashed = new Card(true);
    dashed->content().addWidget(new KeyValueRow(location, "/private/var/root/.Trash"));
    // The plain card fills its row. The dashed one gets a row of its own under the same caption,
    // so both span the full width.
    cards->addWidget(plain, 1);
    auto* dashedRow = new QHBoxLayout;
    dashedRow->addWidget(dashed);
    column->addLayout(dashedRow);

    auto* symbols = addRow(*column, "providerSymbol of every source, and of any other");
    // The last id belongs to no source and shows the fallback symbol.
    for (const char* id : {"browserCaches", "installers", "developmentCaches", "projectEnvironments", "actionsRunner",
                           "docker", "simulators", "deviceBackups", "finalCut", "trash", "archiveDuplicates",
                           "largeLocations", "hiddenHomeCleanup", "hiddenHomeInventory", "assistantStorage", "other"}) {
        auto* symbol = new QLabel;
        const auto name = providerSymbol(id);
        // Drawn for the screen's pixel ratio, so a size of 20 takes 40 real pixels at a ratio of 2
        // and stays sharp.
        symbol->setPixmap(Symbols::pixmap(name, Theme::accent(), 20, devicePixelRatioF()));
        // A pixmap does not tell which symbol it shows, so the name is kept as a property for
        // checks and as the accessible name for assistive tools.
        symbol->setProperty("symbol", QString::fromStdString(name));
        symbol->setAccessibleName(QString::fromStdString(name));
        symbols->addWidget(symbol);
    }
    // The height is measured right after this, so a new row has to go above this point or it will
    // not fit in the fixed height.
    symbols->addStretch();
    // Tall enough for the wrapped texts at this width: a window's first size ignores wrapping.
    setFixedHeight(heightForWidth(width()));
}

}  // namespace qm::testing
