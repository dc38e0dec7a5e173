/*
 * Names plug-in formats in two ways: the display name takes catalog text for two formats and falls
 * back to the compact label for the others.
 */
#include "core/model/PluginFormat.h"

#include "core/catalog/L.h"

namespace qm {

std::string displayName(PluginFormat format) {
    switch (format) {
        case PluginFormat::vst2:
            return L::plugins::formatNameVst2().english;
        case PluginFormat::au:
            return L::plugins::formatNameAu().english;
        // Listed instead of a default, so compilers can warn about a format without a case; vst3
        // leaves the switch and shows as "VST3".
        case PluginFormat::vst3:
        case PluginFormat::aax:
        case PluginFormat::clap:
            break;
    }
    return std::string(shortName(format));
}

std::string_view shortName(PluginFormat format) {
    switch (format) {
        case PluginFormat::vst2:
            return "VST2";
        case PluginFormat::vst3:
            return "VST3";
        case PluginFormat::aax:
            return "AAX";
        case PluginFormat::au:
            return "AU";
        case PluginFormat::clap:
            return "CLAP";
    }
    return {};
}

}  // namespace qm
