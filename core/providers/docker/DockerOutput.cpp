/*
 * Parses the docker tool's JSON output and gathers it in one DockerInventory. readDiskUsage
 * appends the base records, mergeContainerList joins the container list to them by identifier, and
 * the two details readers refine records already present without adding any. The order matters:
 * details match only ids the inventory holds at that moment, so whatever adds records has to run
 * first. Each matching reader builds its own DockerIDIndex, whose positions stay right because the
 * lists only grow at their end while it lives.
 */
#include "core/providers/docker/DockerOutput.h"

#include <algorithm>

#include "core/model/DockerIdentifier.h"
#include "core/providers/docker/DockerIDIndex.h"
#include "core/tooloutput/DockerFields.h"

namespace qm::DockerOutput {
namespace {

using Labels = std::map<std::string, std::string>;

// The value of `key` when it is an array of objects; null otherwise.
const json::Value* arrayOfObjects(const json::Value& object, std::string_view key) {
    // All or nothing: one element that is not an object makes the whole array count as absent. An
    // empty array passes, so callers can tell "no entries" from "not reported".
    const auto* value = DockerFields::member(object, key);
    if (!value || !value->is_array()) return nullptr;
    const bool allObjects =
        std::all_of(value->begin(), value->end(), [](const json::Value& element) { return element.is_object(); });
    return allObjects ? value : nullptr;
}

// "Config"."Labels" when it is an object of texts; none otherwise (also for null, docker's form of
// no labels), so the labels read earlier stay.
std::optional<Labels> configLabels(const json::Value& details) {
    const auto* config = DockerFields::member(details, "Config");
    return DockerFields::objectLabels(config ? DockerFields::member(*config, "Labels") : nullptr);
}

std::string repoTag(const json::Value& image) {
    const auto part = [&](std::string_view key) {
        const auto* value = DockerFields::member(image, key);
        return value && value->is_string() ? value->get<std::string>() : std::string("<none>");
    };
    return part("Repository") + ":" + part("Tag");
}

DockerImage diskUsageImage(const json::Value& object) {
    DockerImage image;
    image.id = DockerFields::text(object, "ID");
    image.repoTags = {repoTag(object)};
    image.size = DockerFields::parseSize(DockerFields::member(object, "Size"));
    image.sharedSize = DockerFields::parseSize(DockerFields::member(object, "SharedSize"));
    image.uniqueSize = DockerFields::parseSize(DockerFields::member(object, "UniqueSize"));
    image.containers = DockerFields::decimalCount(DockerFields::member(object, "Containers"));
    return image;
}

DockerContainer diskUsageContainer(const json::Value& object) {
    DockerContainer container;
    container.id = DockerFields::text(object, "ID");
    container.name = DockerFields::text(object, "Names");
    container.image = DockerFields::text(object, "Image");
    container.state = DockerFields::text(object, "Status");
    container.labels = DockerFields::parseLabels(DockerFields::member(object, "Labels"));
    container.mounts = DockerFields::splitList(DockerFields::text(object, "Mounts"));
    container.sizeRW = DockerFields::parseSize(DockerFields::member(object, "Size"));
    return container;
}

DockerVolume diskUsageVolume(const json::Value& object) {
    DockerVolume volume;
    volume.name = DockerFields::text(object, "Name");
    volume.driver = DockerFields::text(object, "Driver");
    volume.mountpoint = DockerFields::text(object, "Mountpoint");
    volume.labels = DockerFields::parseLabels(DockerFields::member(object, "Labels"));
    volume.size = DockerFields::parseSize(DockerFields::member(object, "Size"));
    volume.links = DockerFields::decimalCount(DockerFields::member(object, "Links"));
    return volume;
}

DockerBuildCache diskUsageBuildCache(const json::Value& object) {
    DockerBuildCache record;
    record.id = DockerFields::text(object, "ID");
    record.type = DockerFields::text(object, "CacheType");
    record.size = DockerFields::parseSize(DockerFields::member(object, "Size"));
    record.inUse = DockerFields::flag(DockerFields::member(object, "InUse"));
    record.shared = DockerFields::flag(DockerFields::member(object, "Shared"));
    record.description = DockerFields::text(object, "Description");
    return record;
}

// Prefers "State" and falls back to "Status" when that is missing or not text. No size is read
// from these lines, so mergeContainerList has to copy single fields into a known container;
// replacing it whole would lose its size.
DockerContainer listedContainer(const json::Value& object) {
    DockerContainer container;
    container.id = DockerFields::text(object, "ID");
    container.name = DockerFields::text(object, "Names");
    container.image = DockerFields::text(object, "Image");
    const auto* state = DockerFields::member(object, "State");
    container.state = state && state->is_string() ? state->get<std::string>() : DockerFields::text(object, "Status");
    container.labels = DockerFields::parseLabels(DockerFields::member(object, "Labels"));
    container.mounts = DockerFields::splitList(DockerFields::text(object, "Mounts"));
    return container;
}

// Reads each element with the given function and appends in document order. A missing or
// ill-shaped list leaves records as they were, so one bad kind does not cost the others.
template <class Record>
void appendAll(const json::Value& document, std::string_view key, std::vector<Record>& records,
               Record (*read)(const json::Value&)) {
    if (const auto* objects = arrayOfObjects(document, key)) {
        for (const auto& object : *objects) records.push_back(read(object));
    }
}

}  // namespace

std::optional<json::Value> document(std::string_view output, std::size_t maxBytes) {
    if (output.size() > maxBytes) return std::nullopt;
    // The false turns parse exceptions off: text that is not JSON comes back as a discarded value,
    // tested just below.
    auto value = json::Value::parse(output, nullptr, false);
    if (value.is_discarded() || !(value.is_object() || value.is_array())) return std::nullopt;
    return value;
}

void forEachObjectLine(std::string_view output, const std::function<void(const json::Value&)>& apply,
                       std::size_t maxBytes) {
    if (output.size() > maxBytes) return;
    while (!output.empty()) {
        const auto end = output.find('\n');
        const auto line = output.substr(0, end);
        if (!line.empty()) {
            const auto value = json::Value::parse(line, nullptr, false);
            if (!value.is_discarded() && value.is_object()) apply(value);
        }
        // Needed for a last line without a line feed: npos + 1 wraps to 0, so remove_prefix would
        // drop nothing and the loop would never end.
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
}

bool daemonAnswers(std::string_view output, std::size_t maxBytes) {
    const auto info = document(output, maxBytes);
    if (!info || !info->is_object()) return false;
    // A "ServerErrors" that holds an entry means no, even when "ID" or "ServerVersion" is there as
    // well.
    if (const auto* errors = DockerFields::member(*info, "ServerErrors")) {
        if (!errors->is_array() || !errors->empty()) return false;
    }
    return info->contains("ID") || info->contains("ServerVersion");
}

// True means the output was an object, not that it held records: "{}" gives true and appends
// nothing. A second call on the same inventory would append the records again.
bool readDiskUsage(std::string_view output, DockerInventory& inventory, std::size_t maxBytes) {
    const auto usage = document(output, maxBytes);
    if (!usage || !usage->is_object()) return false;
    appendAll(*usage, "Images", inventory.images, diskUsageImage);
    appendAll(*usage, "Containers", inventory.containers, diskUsageContainer);
    appendAll(*usage, "Volumes", inventory.volumes, diskUsageVolume);
    appendAll(*usage, "BuildCache", inventory.buildCache, diskUsageBuildCache);
    return true;
}

void mergeContainerList(std::string_view output, DockerInventory& inventory, std::size_t maxBytes) {
    auto& containers = inventory.containers;
    DockerIDIndex index;
    for (std::size_t position = 0; position < containers.size(); ++position)
        index.add(containers[position].id, position);
    const auto merge = [&](const json::Value& line) {
        DockerContainer listed = listedContainer(line);
        // Either side may hold the shortened id, so both directions are tried: a known 12-digit id
        // can begin the listed 64-digit one, or the listed one can begin a known id. When both
        // hit, the container earlier in the list wins.
        const auto match = DockerIdentifier::isContainerID(listed.id)
                               ? DockerIDIndex::earlier(index.firstPrefixOf(listed.id), index.firstExtending(listed.id))
                               : index.firstEqualTo(listed.id);
        if (!match) {
            // size() is the position the container is about to take, so add has to come before
            // push_back. Later lines can then match it like any other container.
            index.add(listed.id, containers.size());
            containers.push_back(std::move(listed));
            return;
        }
        DockerContainer& known = containers[*match];
        // The index needs both ids, so this runs before the next line overwrites one and moves the
        // other away. Image and sizes are not touched and keep what the disk usage listing gave.
        index.rename(known.id, listed.id, *match);
        known.id = std::move(listed.id);
        known.labels = std::move(listed.labels);
        known.state = std::move(listed.state);
        known.mounts = std::move(listed.mounts);
        known.name = std::move(listed.name);
    };
    forEachObjectLine(output, merge, maxBytes);
}

std::vector<std::string> inspectableContainerIDs(const DockerInventory& inventory) {
    std::vector<std::string> ids;
    for (const auto& container : inventory.containers) {
        if (DockerIdentifier::isContainerID(container.id)) ids.push_back(container.id);
    }
    return ids;
}

void applyContainerDetails(std::string_view output, DockerInventory& inventory, std::size_t maxBytes) {
    auto& containers = inventory.containers;
    DockerIDIndex index;
    for (std::size_t position = 0; position < containers.size(); ++position) {
        if (DockerIdentifier::isContainerID(containers[position].id)) index.add(containers[position].id, position);
    }
    const auto apply = [&](const json::Value& details) {
        const std::string id = DockerFields::text(details, "Id");
        if (!DockerIdentifier::isContainerID(id)) return;
        // Only this direction is tried: a known id longer than the line's "Id" is no match. The
        // container keeps its id, so the index needs no rename.
        const auto match = index.firstPrefixOf(id);
        if (!match) return;
        DockerContainer& container = containers[*match];
        // imageID is replaced by every matching line, while state, labels and mounts change only
        // when the details hold them in the expected shape. An empty "Mounts" array does clear the
        // mounts read earlier.
        container.imageID = DockerFields::text(details, "Image");
        const auto* state = DockerFields::member(details, "State");
        const auto* status = state ? DockerFields::member(*state, "Status") : nullptr;
        if (status && status->is_string()) container.state = status->get<std::string>();
        if (auto labels = configLabels(details)) container.labels = std::move(*labels);
        if (const auto* mounts = arrayOfObjects(details, "Mounts"))
            container.mounts = DockerFields::mountNames(*mounts);
    };
    forEachObjectLine(output, apply, maxBytes);
}

std::vector<std::string> inspectableImageIDs(const DockerInventory& inventory) {
    std::vector<std::string> ids;
    for (const auto& image : inventory.images) {
        if (DockerIdentifier::isImageID(image.id)) ids.push_back(image.id);
    }
    return ids;
}

void applyImageDetails(std::string_view output, DockerInventory& inventory, std::size_t maxBytes) {
    auto& images = inventory.images;
    DockerIDIndex index;
    for (std::size_t position = 0; position < images.size(); ++position) {
        if (DockerIdentifier::isImageID(images[position].id)) index.add(images[position].id, position);
    }
    const auto apply = [&](const json::Value& details) {
        const std::string id = DockerFields::text(details, "Id");
        if (!DockerIdentifier::isImageID(id)) return;
        // An id stored without "sha256:" is no prefix of the full one, so it is looked for
        // anywhere inside: "0f1e2d3c4b5a" would be found at offset 7, right after "sha256:".
        const auto match = index.firstContainedIn(id);
        if (!match) return;
        DockerImage& image = images[*match];
        // Must come before image.id is overwritten, since the old id is the key to take out of the
        // index.
        index.rename(image.id, id, *match);
        image.id = id;
        if (auto tags = DockerFields::texts(DockerFields::member(details, "RepoTags")); tags && !tags->empty()) {
            image.repoTags = std::move(*tags);
        }
        if (auto labels = configLabels(details)) image.labels = std::move(*labels);
    };
    forEachObjectLine(output, apply, maxBytes);
}

}  // namespace qm::DockerOutput
