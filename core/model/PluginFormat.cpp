#include "core/model/PluginFormat.h"

namespace qm {

std::string_view displayName(PluginFormat format) {
    switch (format) {
        case PluginFormat::vst2: return "VST (VST2)";
        case PluginFormat::au: return "AU (Component)";
        case PluginFormat::vst3:
        case PluginFormat::aax:
        case PluginFormat::clap: break;
    }
    return shortName(format);
}

std::string_view shortName(PluginFormat format) {
    switch (format) {
        case PluginFormat::vst2: return "VST2";
        case PluginFormat::vst3: return "VST3";
        case PluginFormat::aax: return "AAX";
        case PluginFormat::au: return "AU";
        case PluginFormat::clap: return "CLAP";
    }
    return {};
}

}  // namespace qm
