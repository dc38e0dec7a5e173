#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fs/EntryJudging.h"
#include "core/measure/MeasureOptions.h"
#include "core/measure/MeasurementResult.h"
#include "core/model/FileIdentity.h"

namespace qm {

// Folders below a walk's root that another measurement of the same scan will measure on its own:
// the walk, which reads them anyway, makes that measurement from what it reads and hands it over,
// so that the folder is not walked a second time. Called on the walk's own thread.
class SubtreeMeasuring {
public:
    // How the folder's own measurement walks it: its judging, options and excluded paths, exactly
    // as its own walk would be given them (and no manifest).
    struct Request {
        std::shared_ptr<const EntryJudging> judging;
        MeasureOptions options;
        std::vector<std::string> excluding;
    };

    virtual ~SubtreeMeasuring() = default;

    // The measurement wanted of the folder at `path` (in the walk's normal form), as the walk
    // listed it with `identity`; none when nobody will ask for it.
    virtual std::optional<Request> request(const std::string& path, std::string_view name,
                                           const FileIdentity& identity) const = 0;
    // The folder's measurement, complete and as its own walk under the request would have made
    // it, for the folder with `identity` as the walk listed it.
    virtual void keep(const std::string& path, const FileIdentity& identity, MeasurementResult result) const = 0;
    // The walk went through the folder asked for without making its measurement (it would have
    // met a budget of its own): its own walk makes it.
    virtual void pass(const std::string& path) const = 0;
};

}  // namespace qm
