#pragma once

#include "core/catalog/LocalizedMessage.h"
#include "core/model/Json.h"

namespace qm {

// What kind of content a protection rule protects. Its raw value is the case name; allCases()
// lists the categories in this order.
enum class ProtectionCategory {
    musicProduction,
    audioPlugins,
    video,
    deviceBackups,
    credentials,
    assistantData,
    developmentResources,
    userExclusion,
    system,
    uncertainArchive,
    explicitFile,
};
QM_JSON_ENUM(ProtectionCategory, musicProduction, audioPlugins, video, deviceBackups, credentials, assistantData,
             developmentResources, userExclusion, system, uncertainArchive, explicitFile)

// The category's title from the message catalog ("Music production"...), without arguments.
LocalizedMessage title(ProtectionCategory category);

}  // namespace qm
