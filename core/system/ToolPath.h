#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/model/Json.h"

namespace qm {

// The absolute path of an external tool's executable. The system runs tools only by these fixed
// paths, never by a search of PATH.
struct ToolPath {
    std::string path;

    static const ToolPath xcrun;
    static const ToolPath mdutil;
    static const ToolPath lsof;
    static const ToolPath diskutil;
    static const ToolPath tmutil;
    static const ToolPath zipinfo;
    static const ToolPath pkgutil;
    static const ToolPath du;
    static const ToolPath bsdtar;

    // Where the Docker command-line tool may be installed, in order of preference.
    static std::vector<ToolPath> dockerCandidates();
    // The first Docker candidate that is installed now; looked up afresh at every call.
    static std::optional<ToolPath> installedDocker();
    // The first of `candidates` that is installed now, or none.
    static std::optional<ToolPath> firstInstalled(const std::vector<ToolPath>& candidates);

    // Whether the path (links followed) is a regular file the current user may execute.
    bool isExecutableFile() const;

    bool operator==(const ToolPath&) const = default;
};
QM_JSON_RECORD(ToolPath, path)

inline const ToolPath ToolPath::xcrun{"/usr/bin/xcrun"};
inline const ToolPath ToolPath::mdutil{"/usr/bin/mdutil"};
inline const ToolPath ToolPath::lsof{"/usr/sbin/lsof"};
inline const ToolPath ToolPath::diskutil{"/usr/sbin/diskutil"};
inline const ToolPath ToolPath::tmutil{"/usr/bin/tmutil"};
inline const ToolPath ToolPath::zipinfo{"/usr/bin/zipinfo"};
inline const ToolPath ToolPath::pkgutil{"/usr/sbin/pkgutil"};
inline const ToolPath ToolPath::du{"/usr/bin/du"};
inline const ToolPath ToolPath::bsdtar{"/usr/bin/bsdtar"};

}  // namespace qm
