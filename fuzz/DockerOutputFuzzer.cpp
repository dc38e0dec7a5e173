// Feeds arbitrary bytes to the readers of the docker tool's output, as one scan reads them: the
// bytes are cut at NUL bytes into the answers of "info", "system df", "ps", "inspect" and
// "image inspect" and read into one inventory. Checks that only identifiers that pass the
// identifier checks would go back to docker, that no record but those read from the disk usage
// listing has a size, and that the field readers take every value of the answers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/DockerIdentifier.h"
#include "core/providers/docker/DockerOutput.h"
#include "core/tooloutput/DockerFields.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::string_view> answers(std::string_view bytes) {
    std::vector<std::string_view> parts;
    while (parts.size() < 4) {
        const auto end = bytes.find('\0');
        if (end == std::string_view::npos) break;
        parts.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    parts.push_back(bytes);
    parts.resize(5);
    return parts;
}

// Every value of a document, down to a nesting depth that keeps the stack small, through the
// readers of single fields.
void readFields(const qm::json::Value& value, int depth = 0) {
    (void)qm::DockerFields::parseSize(&value);
    (void)qm::DockerFields::parseLabels(&value);
    (void)qm::DockerFields::decimalCount(&value);
    (void)qm::DockerFields::mountNames(value);
    if (value.is_structured() && depth < 32) {
        for (const auto& element : value) readFields(element, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parts = answers(bytes);
    (void)qm::DockerOutput::daemonAnswers(parts[0]);
    (void)qm::DockerOutput::daemonAnswers(bytes);

    if (const auto document = qm::DockerOutput::document(bytes)) readFields(*document);

    qm::DockerInventory inventory;
    const bool listed = qm::DockerOutput::readDiskUsage(parts[1], inventory);
    require(listed || inventory == qm::DockerInventory{});
    const auto listedContainers = inventory.containers.size();
    qm::DockerOutput::mergeContainerList(parts[2], inventory);
    for (std::size_t index = listedContainers; index < inventory.containers.size(); ++index) {
        require(!inventory.containers[index].sizeRW);
    }
    for (const auto& id : qm::DockerOutput::inspectableContainerIDs(inventory)) {
        require(qm::DockerIdentifier::isContainerID(id) && !id.starts_with('-'));
    }
    qm::DockerOutput::applyContainerDetails(parts[3], inventory);
    for (const auto& id : qm::DockerOutput::inspectableImageIDs(inventory)) {
        require(qm::DockerIdentifier::isImageID(id) && !id.starts_with('-'));
    }
    const auto images = inventory.images.size();
    qm::DockerOutput::applyImageDetails(parts[4], inventory);
    require(inventory.images.size() == images);
    return 0;
}
