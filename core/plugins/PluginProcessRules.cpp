/*
 * Finds the running processes that should hold a plug-in bundle back and words a message for each
 * kind. processBlockers first makes sure that the process table could be read, then runs three
 * independent tests on the same snapshot: a program inside the bundle, known hosts, and a process
 * with no known path whose name fits the bundle's program. Names from the kernel may be cut short,
 * so the host and unseen-program tests share mayBeCutFrom, and processDisplayName marks such names
 * for the reader. isHostRunning later recognises the host messages by their keys, so
 * hostRunningKeys must stay in step with the messages that hostsRunning builds.
 */
#include "core/plugins/PluginProcessRules.h"

#include <algorithm>
#include <vector>

#include "core/base/UnicodeText.h"
#include "core/catalog/L.h"
#include "core/system/ProcessOwnerMatching.h"

namespace qm::PluginRules {

// The array size is part of the type here and in the header, so adding or removing a name means
// changing both. Short everyday words such as "Max" and "Element" have no "*", because as
// beginnings they would also match unrelated programs.
const std::array<std::string_view, 62> hostProcessNames{
    "Live",
    "Ableton Live*",
    "Ableton Index",
    "Cubase*",
    "Nuendo*",
    "Dorico*",
    "WaveLab*",
    "VST Live*",
    "VSTPluginScanner*",
    "vstscanner*",
    "AUHostingCompatibilityService*",
    "Bitwig*",
    "FL Studio*",
    "OsxFL*",
    "Logic Pro*",
    "MainStage*",
    "GarageBand*",
    "REAPER*",
    "reaper_host*",
    "Pro Tools*",
    "Studio One*",
    "Fender Studio*",
    "Reason*",
    "Digital Performer*",
    "Ardour*",
    "Mixbus*",
    "Waveform*",
    "Tracktion*",
    "Luna",
    "Audacity*",
    "Adobe Audition*",
    "Final Cut Pro*",
    "Gig Performer*",
    "Element",
    "Max",
    "Bidule*",
    "Vienna Ensemble*",
    "Audio Hijack*",
    "SoundSource*",
    "Hindenburg*",
    "SpectraLayers*",
    "iZotope*",
    "auvaltool*",
    "AUHostingService*",
    "pluginval*",
    "Kontakt*",
    "Komplete Kontrol*",
    "Maschine*",
    "Native Access*",
    "Waves Central*",
    "Plugin Alliance*",
    "Arturia Software Center*",
    "Spitfire Audio*",
    "UA Connect*",
    "Softube Central*",
    "Toontrack Product Manager*",
    "Steinberg Download Assistant*",
    "Steinberg Activation Manager*",
    "Steinberg Library Manager*",
    "Avid Link*",
    "Output Hub*",
    "Installer",
};

namespace {

// The kernel's short command name has at most 16 bytes; from 15 on it may have been cut.
constexpr std::size_t cutNameLength = 15;
// Up to three different names are listed in full; a fourth switches to the message for many hosts,
// which still shows the first three.
constexpr std::size_t namesShown = 3;
constexpr std::string_view replacement = "\xEF\xBF\xBD";

// A possibly cut command name without the replacement characters a cut inside a character left.
std::string uncut(std::string name) {
    while (name.ends_with(replacement)) name.resize(name.size() - replacement.size());
    return name;
}

// Whether a process without a known executable, whose name may be cut, could be `full`.
bool mayBeCutFrom(const RunningProcess& process, std::string_view full) {
    // A known executable path or a name under 15 bytes rules out a cut. "AUHostingCompat" has
    // exactly 15 bytes, so without a path it fits "AUHostingCompatibilityService".
    if (process.executablePath || process.name.size() < cutNameLength) return false;
    const std::string rest = uncut(process.name);
    // A name made only of replacement characters leaves an empty rest, and an empty text begins
    // every name, so it must be refused.
    return !rest.empty() && lowercased(full).starts_with(lowercased(rest));
}

// A host name pattern: a name, or with a trailing "*" a name's beginning; its stem lower-cased once.
struct HostPattern {
    // Views the literal behind hostProcessNames, which lives as long as the program, so the cached
    // patterns never dangle.
    std::string_view stem;
    std::string lowerStem;
    bool prefix = false;
};

const std::vector<HostPattern>& hostPatterns() {
    // Built on the first call and kept; the language makes this initialisation happen once even
    // when threads race for it.
    static const std::vector<HostPattern> patterns = [] {
        std::vector<HostPattern> made;
        for (const std::string_view pattern : hostProcessNames) {
            const bool prefix = pattern.ends_with('*');
            const std::string_view stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
            made.push_back({stem, lowercased(stem), prefix});
        }
        return made;
    }();
    return patterns;
}

// Every bundle of a scan asks about every process: each name is lower-cased once, not per pattern.
bool isHostProcess(const RunningProcess& process) {
    const std::string name = lowercased(process.name);
    return std::ranges::any_of(hostPatterns(), [&](const HostPattern& pattern) {
        // The ordinary comparison needs the whole stem in the name. The cut test below works the
        // other way round and asks whether the stem begins with the name.
        if (pattern.prefix ? name.starts_with(pattern.lowerStem) : name == pattern.lowerStem) return true;
        return mayBeCutFrom(process, pattern.stem);
    });
}

std::optional<LocalizedMessage> hostsRunning(const std::vector<RunningProcess>& processes) {
    std::vector<RunningProcess> hosts;
    std::ranges::copy_if(processes, std::back_inserter(hosts), isHostProcess);
    if (hosts.empty()) return std::nullopt;
    // Puts the lowest pid first, which makes the reported pid independent of the order of the
    // snapshot.
    std::ranges::stable_sort(hosts, {}, &RunningProcess::pid);
    std::vector<std::string> names;
    for (const RunningProcess& host : hosts) names.push_back(processDisplayName(host));
    std::ranges::sort(names);  // bytewise, which for UTF-8 is code-point order
    // std::unique removes only neighbouring repeats, so it relies on the sort just before.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string shown;
    for (std::size_t index = 0; index < std::min(names.size(), namesShown); ++index) {
        shown += (index == 0 ? "" : ", ") + names[index];
    }
    // The lowest pid of all hosts found; as names are sorted separately, it need not belong to the
    // first name shown.
    const std::int32_t pid = hosts.front().pid;
    // Names are counted after repeats are removed, processes before: two processes called "Live"
    // with pids 40 and 52 give one name, pid 40 and the wording for several processes.
    if (names.size() == 1) {
        return hosts.size() == 1 ? L::plugins::rulesProcessHostRunningOne(shown, pid)
                                 : L::plugins::rulesProcessHostRunningOneSeveralProcesses(shown, pid);
    }
    if (names.size() <= namesShown) return L::plugins::rulesProcessHostRunningSeveral(shown, pid);
    return L::plugins::rulesProcessHostRunningMany(shown, pid);
}

std::optional<LocalizedMessage> unseenProgram(const std::optional<std::string>& program,
                                              const std::vector<RunningProcess>& processes) {
    if (!program) return std::nullopt;
    for (const RunningProcess& process : processes) {
        if (process.executablePath) continue;
        // Equality covers names of any length, while the cut test adds only those of 15 bytes or
        // more. The first match in snapshot order is reported.
        if (lowercased(process.name) == lowercased(*program) || mayBeCutFrom(process, *program)) {
            return L::plugins::rulesProcessUnseenProgram(processDisplayName(process), process.pid);
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<LocalizedMessage> processBlockers(const PluginTarget& target, const std::optional<std::string>& program,
                                              const ProcessSnapshot& snapshot) {
    // Without a process table the tests below would find nothing and the bundle would seem free,
    // so this message is returned alone.
    if (const auto* unavailable = std::get_if<ProcessObservation::Unavailable>(&snapshot.observation.value)) {
        return {L::plugins::rulesProcessUnavailable(unavailable->message)};
    }
    std::vector<LocalizedMessage> blockers;
    if (const auto inside = processRunningFrom(target.path, snapshot.processes)) {
        blockers.push_back(L::plugins::rulesProcessRunningFromInside(inside->name, inside->pid));
    }
    if (auto hosts = hostsRunning(snapshot.processes)) blockers.push_back(std::move(*hosts));
    if (auto unseen = unseenProgram(program, snapshot.processes)) blockers.push_back(std::move(*unseen));
    return blockers;
}

std::string processDisplayName(const RunningProcess& process) {
    // A complete name of 15 bytes or more also gets the mark, since its length alone cannot show
    // whether it was cut.
    if (!process.executablePath && process.name.size() >= cutNameLength) return process.name + "\u2026";
    return process.name;
}

const std::set<std::string, std::less<>>& hostRunningKeys() {
    static const std::set<std::string, std::less<>> keys{
        "plugins.rules.process.hostRunning.one", "plugins.rules.process.hostRunning.oneSeveralProcesses",
        "plugins.rules.process.hostRunning.several", "plugins.rules.process.hostRunning.many"};
    return keys;
}

bool isHostRunning(const LocalizedMessage& message) {
    if (!message.key.empty()) return message.containsAnyKey(hostRunningKeys());
    // Depends on the English wording of the host messages: rewording " running (pid " there would
    // stop keyless messages from being recognised.
    return message.english.find(" running (pid ") != std::string::npos;
}

}  // namespace qm::PluginRules
