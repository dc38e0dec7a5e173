#pragma once

#include <string>
#include <string_view>

#include "core/model/Json.h"

namespace qm {

// The five audio plug-in formats, in the order every list of formats is shown and walked. The
// raw value is the format's identifier, its JSON form and its text in fingerprints.
enum class PluginFormat { vst2, vst3, aax, au, clap };
QM_JSON_ENUM(PluginFormat, vst2, vst3, aax, au, clap)

// The name shown to the user ("VST (VST2)", "AU (Component)"...).
std::string displayName(PluginFormat format);

// The compact label used inside texts ("VST2", "AU"...).
std::string_view shortName(PluginFormat format);

}  // namespace qm
