/*
 * Checks how the text that Docker commands print is turned into a DockerInventory. The disk usage
 * listing creates the first records, the container list then updates or adds containers, and the
 * two detail steps fill in records matched by ID. The tests use recorded output for the normal
 * path and small handwritten JSON for the edges: wrong types, cut or oversized text, and IDs that
 * are empty, short or malformed. Listing and list abbreviate IDs differently, so much here is
 * about which record a line may touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/providers/docker/DockerOutput.h"
#include "tests/core/providers/docker/DockerRecordedOutputs.h"

namespace qm {
namespace {

namespace recorded = testing::docker;

// Runs the four steps in the order they depend on: the detail steps look up records by ID, so the
// listing and the container list must have created them first. EXPECT_TRUE is used because a fatal
// ASSERT cannot appear in a function that returns a value.
DockerInventory recordedInventory() {
    DockerInventory inventory;
    EXPECT_TRUE(DockerOutput::readDiskUsage(recorded::systemDf, inventory));
    DockerOutput::mergeContainerList(recorded::containerList, inventory);
    DockerOutput::applyContainerDetails(recorded::containerDetails, inventory);
    DockerOutput::applyImageDetails(recorded::imageDetails, inventory);
    return inventory;
}

// Leaves every field but ID and name at its default, so a later check for an empty imageID shows
// that no details reached the record.
DockerContainer containerWith(std::string id, std::string name = "") {
    DockerContainer container;
    container.id = std::move(id);
    container.name = std::move(name);
    return container;
}

TEST(DockerOutputTest, DaemonAnswersOnlyWithAnIdentityAndNoServerErrors) {
    // An "ID" or "ServerVersion" key is enough as identity, even when its value is null.
    // "ServerErrors" may be absent or an empty array; a filled array, a string or null means no
    // answer. The remaining cases are not one complete JSON object: an array, plain text, an
    // object without its closing brace, and a bare string.
    const std::vector<std::pair<std::string, bool>> cases{
        {recorded::info, true},
        {R"({"ServerErrors":[],"ID":"x"})", true},
        {R"({"ServerVersion":"26.1.4"})", true},
        {R"({"ID":null})", true},
        {R"({"ServerErrors":["Cannot connect to the Docker daemon"],"ID":"x"})", false},
        {R"({"ServerErrors":"down","ID":"x"})", false},
        {R"({"ServerErrors":null,"ServerVersion":"1"})", false},
        {"{}", false},
        {R"([{"ID":"x"}])", false},
        {"", false},
        {"Cannot connect to the Docker daemon at unix:///var/run/docker.sock", false},
        {R"({"ID":"x")", false},
        {"\"ID\"", false},
    };
    for (const auto& [output, answers] : cases) EXPECT_EQ(DockerOutput::daemonAnswers(output), answers) << output;
}

TEST(DockerOutputTest, RecordedDiskUsageListing) {
    DockerInventory inventory;
    ASSERT_TRUE(DockerOutput::readDiskUsage(recorded::systemDf, inventory));
    ASSERT_EQ(inventory.images.size(), 6u);
    ASSERT_EQ(inventory.containers.size(), 4u);
    ASSERT_EQ(inventory.volumes.size(), 3u);
    ASSERT_EQ(inventory.buildCache.size(), 3u);

    const auto& web = inventory.images[0];
    // The listing holds the short form of the ID: skipping 7 characters drops the "sha256:"
    // prefix, and the next 12 are kept.
    EXPECT_EQ(web.id, recorded::shopWebImageID.substr(7, 12));
    EXPECT_EQ(web.repoTags, std::vector<std::string>{"shop-web:1.2"});
    // The three sizes are read separately, not computed from each other: 162'000'000 less
    // 7'380'000 would be 154'620'000, while the listing's rounded text gives 154'600'000.
    EXPECT_EQ(web.size, ByteCount{162'000'000});
    EXPECT_EQ(web.sharedSize, ByteCount{7'380'000});
    EXPECT_EQ(web.uniqueSize, ByteCount{154'600'000});
    EXPECT_EQ(web.containers, 1);
    EXPECT_TRUE(web.labels.empty());
    EXPECT_EQ(inventory.images[5].id, recorded::danglingImageID);
    EXPECT_EQ(inventory.images[5].repoTags, std::vector<std::string>{"<none>:<none>"});

    const auto& database = inventory.containers[1];
    EXPECT_EQ(database.id, recorded::shopDb1ContainerID.substr(0, 12));
    EXPECT_EQ(database.name, "shop-db-1");
    EXPECT_EQ(database.image, "postgres:16");
    // At this stage the state is the readable status text; the container list and details later
    // bring single words such as "running".
    EXPECT_EQ(database.state, "Exited (0) 2 days ago");
    EXPECT_EQ(database.labels.at("com.docker.compose.project"), "shop");
    EXPECT_EQ(database.mounts, std::vector<std::string>{"shop_pgdata"});
    EXPECT_EQ(database.sizeRW, ByteCount{63});
    EXPECT_FALSE(database.sizeRootFS);
    // The image ID stays empty until applyContainerDetails supplies it.
    EXPECT_TRUE(database.imageID.empty());

    const auto& pgdata = inventory.volumes[0];
    EXPECT_EQ(pgdata.name, "shop_pgdata");
    EXPECT_EQ(pgdata.driver, "local");
    EXPECT_EQ(pgdata.mountpoint, "/var/lib/docker/volumes/shop_pgdata/_data");
    EXPECT_EQ(pgdata.labels.at("com.docker.compose.volume"), "pgdata");
    EXPECT_EQ(pgdata.size, ByteCount{48'200'000});
    EXPECT_EQ(pgdata.links, 1);
    EXPECT_FALSE(inventory.volumes[2].size);  // "N/A"

    const auto& npm = inventory.buildCache[0];
    EXPECT_EQ(npm.id, "k3v9w1x7q2p4r8s6t0u5y3z1a");
    EXPECT_EQ(npm.type, "regular");
    EXPECT_EQ(npm.size, ByteCount{312'000'000});
    EXPECT_FALSE(npm.inUse);
    EXPECT_TRUE(npm.shared);
    EXPECT_EQ(npm.description, "mount / from exec /bin/sh -c npm ci");
    EXPECT_TRUE(inventory.buildCache[1].inUse);
    // A cache record whose ID comes out empty is still kept and counted.
    EXPECT_TRUE(inventory.buildCache[2].id.empty());
}

TEST(DockerOutputTest, EachKindIsReadOnlyFromAnArrayOfObjects) {
    DockerInventory inventory;
    // One wrong element drops its whole kind: the 5 also discards the valid image before it.
    // "Containers" is an object and not an array, so it is dropped too. Neither affects "Volumes",
    // and the call still succeeds.
    ASSERT_TRUE(DockerOutput::readDiskUsage(
        R"({"Images":[{"ID":"0123456789ab"},5],"Containers":{"ID":"x"},"Volumes":[{"Name":"v","Links":3}]})",
        inventory));
    EXPECT_TRUE(inventory.images.empty());
    EXPECT_TRUE(inventory.containers.empty());
    ASSERT_EQ(inventory.volumes.size(), 1u);
    EXPECT_EQ(inventory.volumes[0].links, 3);
    EXPECT_TRUE(inventory.buildCache.empty());
}

TEST(DockerOutputTest, BadDiskUsageOutputGivesNothing) {
    constexpr std::size_t limit = 1024;
    // Well-formed JSON that fails only by its length: 1024 letters plus 25 characters around them
    // make 1049, over the limit of 1024.
    const std::string oversized = R"({"Volumes":[{"Name":")" + std::string(limit, 'v') + R"("}]})";
    // Apart from the oversized text, these stay under the limit and fail for their form: nothing
    // at all, plain text, JSON cut at 900 characters, an array at the top, a second value after
    // the first, and a byte that is not valid UTF-8.
    for (const std::string& output :
         {std::string(), std::string("Error response from daemon"), recorded::systemDf.substr(0, 900),
          std::string("[]"), std::string("{\"Images\":[]}{}"), std::string("{\"Images\":[{\"ID\":\"\xff\"}]}"),
          oversized}) {
        DockerInventory inventory;
        EXPECT_FALSE(DockerOutput::readDiskUsage(output, inventory, limit)) << output.substr(0, 80);
        // A failed read must leave the inventory untouched, not half filled.
        EXPECT_EQ(inventory, DockerInventory{});
    }
}

TEST(DockerOutputTest, ContainerListTakesOverTheShortIdsOfTheListing) {
    const auto inventory = recordedInventory();
    // The listing has four containers; the fifth appears only in the container list. The others
    // are matched by their short IDs and updated in place, so no container shows up twice.
    ASSERT_EQ(inventory.containers.size(), 5u);
    const auto& web = inventory.containers[0];
    EXPECT_EQ(web.id, recorded::shopWeb1ContainerID);
    EXPECT_EQ(web.name, "shop-web-1");
    EXPECT_EQ(web.state, "running");
    EXPECT_EQ(web.sizeRW, ByteCount{2'100});  // the listing's size stays
    EXPECT_EQ(web.imageID, recorded::shopWebImageID);
    EXPECT_EQ(web.mounts, std::vector<std::string>{"/Users/example/shop/src"});
    EXPECT_EQ(inventory.containers[3].state, "paused");
    EXPECT_TRUE(inventory.containers[2].labels.empty());  // details with "Labels": null keep them

    // A container unknown to the listing is appended at the end, and has no size because the
    // container list brings none.
    const auto& created = inventory.containers[4];
    EXPECT_EQ(created.id, recorded::scratchRunContainerID);
    EXPECT_EQ(created.name, "scratch-run");
    EXPECT_EQ(created.image, "alpine:3.19");
    EXPECT_EQ(created.state, "created");
    EXPECT_FALSE(created.sizeRW);
}

TEST(DockerOutputTest, ContainerListUsesStatusWithoutState) {
    DockerInventory inventory;
    // Without "State" the "Status" text is used instead. "Mounts" is split at commas and empty
    // pieces are dropped, so "a,,b" gives two mounts.
    DockerOutput::mergeContainerList(R"({"ID":"0123456789ab","Status":"Exited (1) 3 days ago","Mounts":"a,,b"})",
                                     inventory);
    ASSERT_EQ(inventory.containers.size(), 1u);
    EXPECT_EQ(inventory.containers[0].state, "Exited (1) 3 days ago");
    EXPECT_EQ(inventory.containers[0].mounts, (std::vector<std::string>{"a", "b"}));
}

TEST(DockerOutputTest, EmptyIdsNeverMatchAnotherRecord) {
    DockerInventory inventory;
    inventory.containers = {containerWith("", "nameless"), containerWith("0123456789ab", "web")};
    // The empty ID must not match the nameless record, although both are empty, so "other" is
    // appended. The second ID extends the 12 digits of "web", so that record takes the longer ID
    // and the new name. It keeps its index, which is why "other" comes last despite being listed
    // first.
    DockerOutput::mergeContainerList(R"({"ID":"","Names":"other"})"
                                     "\n"
                                     R"({"ID":"0123456789abcdef","Names":"web-1"})",
                                     inventory);
    ASSERT_EQ(inventory.containers.size(), 3u);
    EXPECT_EQ(inventory.containers[0].name, "nameless");
    EXPECT_EQ(inventory.containers[1].id, "0123456789abcdef");
    EXPECT_EQ(inventory.containers[1].name, "web-1");
    EXPECT_EQ(inventory.containers[2].name, "other");

    // Details without an "Id" must not land on the records whose ID is empty.
    DockerOutput::applyContainerDetails(R"({"Image":"sha256:aa"})", inventory);
    for (const auto& container : inventory.containers) EXPECT_TRUE(container.imageID.empty());

    DockerImage untagged;
    untagged.repoTags = {"<none>:<none>"};
    inventory.images = {untagged};
    DockerOutput::applyImageDetails(R"({"Id":"","RepoTags":["stolen:1"]})", inventory);
    EXPECT_EQ(inventory.images[0].repoTags, std::vector<std::string>{"<none>:<none>"});
}

TEST(DockerOutputTest, ListedIdMatchesTheFirstRecordItExtendsOrThatExtendsIt) {
    DockerInventory inventory;
    inventory.containers = {containerWith("aaaaaaaaaaaa", "first"), containerWith("bbbbbbbbbbbb1", "second")};
    // The match works in both directions: here the record has 13 characters and the listed ID is
    // its first 12. The record takes the listed ID even though it is shorter.
    DockerOutput::mergeContainerList(R"({"ID":"bbbbbbbbbbbb","Names":"shorter"})", inventory);
    ASSERT_EQ(inventory.containers.size(), 2u);
    EXPECT_EQ(inventory.containers[1].id, "bbbbbbbbbbbb");
    EXPECT_EQ(inventory.containers[1].name, "shorter");
    // A text that is not a container id matches only itself, never by prefix.
    DockerOutput::mergeContainerList(R"({"ID":"aaaa","Names":"x"})"
                                     "\n"
                                     R"({"ID":"aaaa","Names":"y"})",
                                     inventory);
    // Two lines yield one new record: the first "aaaa" is appended as "x", the second equals it
    // exactly and renames it to "y". The record of twelve letters a stays as it was.
    ASSERT_EQ(inventory.containers.size(), 3u);
    EXPECT_EQ(inventory.containers[0].name, "first");
    EXPECT_EQ(inventory.containers[2].name, "y");
}

TEST(DockerOutputTest, OnlyCheckedIdsGoBackToDockerAndMatchDetails) {
    DockerInventory inventory;
    inventory.containers = {containerWith("--format=x", "injected"), containerWith("0123456789ab", "web"),
                            containerWith("", "empty"), containerWith("0123456789AB", "upper")};
    // Returned IDs are passed to Docker as arguments, where text with a leading dash would be read
    // as an option. Empty and uppercase IDs are left out as well.
    EXPECT_EQ(DockerOutput::inspectableContainerIDs(inventory), std::vector<std::string>{"0123456789ab"});
    // Both IDs equal a record's ID exactly and still do not match. Details are stricter here than
    // the container list, where "aaaa" could match itself.
    DockerOutput::applyContainerDetails(R"({"Id":"--format=x","Image":"sha256:1"})"
                                        "\n"
                                        R"({"Id":"0123456789AB","Image":"sha256:2"})",
                                        inventory);
    for (const auto& container : inventory.containers) EXPECT_TRUE(container.imageID.empty()) << container.name;

    DockerImage injected;
    injected.id = "-rf";
    DockerImage valid;
    valid.id = "abcdefabcdef";
    inventory.images = {injected, valid};
    EXPECT_EQ(DockerOutput::inspectableImageIDs(inventory), std::vector<std::string>{"abcdefabcdef"});
    // The first ID merely ends like the "-rf" record. The second starts with the valid ID after
    // "sha256:", but the "-rf" behind it is not part of an ID, so the prefix must not count.
    DockerOutput::applyImageDetails(R"({"Id":"x-rf","RepoTags":["a:1"]})"
                                    "\n"
                                    R"({"Id":"sha256:abcdefabcdef-rf","RepoTags":["b:1"]})",
                                    inventory);
    EXPECT_EQ(inventory.images[0].id, "-rf");
    EXPECT_TRUE(inventory.images[0].repoTags.empty());
    EXPECT_EQ(inventory.images[1].id, "abcdefabcdef");
}

TEST(DockerOutputTest, ImageDetailsNameTheImageInFull) {
    const auto inventory = recordedInventory();
    const auto& web = inventory.images[0];
    EXPECT_EQ(web.id, recorded::shopWebImageID);
    // The details replace the tags from the listing, which knew only the first of these two, and
    // also bring the labels the listing lacked.
    EXPECT_EQ(web.repoTags, (std::vector<std::string>{"shop-web:1.2", "shop-web:latest"}));
    EXPECT_EQ(web.labels.at("org.opencontainers.image.source"), "https://example.invalid/shop");
    const auto& dangling = inventory.images[5];
    EXPECT_EQ(dangling.id, recorded::danglingImageID);
    EXPECT_EQ(dangling.repoTags, std::vector<std::string>{"<none>:<none>"});  // an empty "RepoTags" changes nothing
}

TEST(DockerOutputTest, BadLinesAreSkippedOneByOne) {
    DockerInventory inventory;
    inventory.containers = {containerWith("0123456789ab", "web")};
    // The fourth line lacks its closing brace; if it were accepted, its matching ID would set
    // "sha256:ff". The last line is valid JSON with wrong types inside: a number as status, a
    // number as label value, and a 3 among the mounts. Those fields are passed over while its
    // "Image" is still taken.
    const std::string details =
        std::string("not json\n[1,2]\n\n{\"Id\":\"0123456789abcdef0123\",\"Image\":\"sha256:ff\"") +
        "\n{\"Id\":\"0123456789abcdef\",\"Image\":\"sha256:ee\",\"State\":{\"Status\":5}," +
        "\"Config\":{\"Labels\":{\"a\":1}},\"Mounts\":[{\"Name\":\"v\"},3]}\n";
    DockerOutput::applyContainerDetails(details, inventory);
    const auto& web = inventory.containers[0];
    EXPECT_EQ(web.imageID, "sha256:ee");
    EXPECT_EQ(web.name, "web");
    EXPECT_TRUE(web.labels.empty());
    EXPECT_TRUE(web.mounts.empty());

    constexpr std::size_t limit = 1024;
    // The newlines alone reach the limit of 1024, so the valid line behind them exceeds it. The
    // whole text is then ignored; otherwise the matching ID would rename "web" to "late".
    std::string oversized(limit, '\n');
    oversized += R"({"ID":"0123456789ab","Names":"late"})";
    DockerOutput::mergeContainerList(oversized, inventory, limit);
    EXPECT_EQ(inventory.containers.size(), 1u);
    EXPECT_EQ(inventory.containers[0].name, "web");
}

}  // namespace
}  // namespace qm
