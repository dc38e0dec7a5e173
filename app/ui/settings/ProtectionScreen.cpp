/*
 * Puts the protection rule switches and the keep list on one settings page. The page itself
 * supplies only the header texts, set at construction and again whenever the localizer's choice
 * changes; both cards are handed the model and do their own work.
 */
#include "app/ui/settings/ProtectionScreen.h"

#include <QLabel>

#include "app/model/AppModel.h"
#include "app/model/Localizer.h"
#include "app/ui/kit/ScreenHeader.h"
#include "app/ui/settings/AlwaysKeepCard.h"
#include "app/ui/settings/ProtectionProfileCard.h"
#include "core/catalog/L.h"

namespace qm {

ProtectionScreen::ProtectionScreen(AppModel& model, SettingsLinks& links, QWidget* parent)
    : SettingsPage(parent),
      model_(model),
      profile_(new ProtectionProfileCard(model)),
      alwaysKeep_(new AlwaysKeepCard(model, links)) {
    addPart(profile_);
    addPart(alwaysKeep_);
    retranslate();
    connect(&model_.localizer(), &Localizer::choiceChanged, this, &ProtectionScreen::retranslate);
}

void ProtectionScreen::retranslate() {
    const Localizer& localizer = model_.localizer();
    header().titleLabel().setText(localizer.qtext(L::settings::protectionTitle()));
    header().subtitleLabel().setText(localizer.qtext(L::settings::protectionSubtitle()));
}

}  // namespace qm
