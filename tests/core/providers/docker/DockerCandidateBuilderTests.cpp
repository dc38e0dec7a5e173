/*
 * Checks how Docker containers, images, build cache records and volumes are turned into removal
 * candidates. The builder is given an inventory and a scan context and relates the records to each
 * other: images look for containers that use them, and volumes for containers that mount them. The
 * first test feeds recorded tool output through the parser and compares the outcome as one table.
 * The others build small records by hand and change the inventory between calls to reach single
 * cases such as missing names, doubtful ownership, differing use counts and protected items.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/catalog/L.h"
#include "core/providers/docker/DockerCandidateBuilder.h"
#include "core/providers/docker/DockerOutput.h"
#include "tests/core/providers/docker/DockerRecordedOutputs.h"
#include "tests/core/scan/ScanTestSupport.h"

namespace qm {
namespace {

namespace recorded = testing::docker;

const std::string home = "/Users/example";
// Appending ".working_dir" to this key gives the second label used below, which holds the
// project's folder.
const std::string projectLabel = "com.docker.compose.project";

// Keeps the evidence order, so tests can compare the whole list or pick a position: for
// containers, index 0 identifies the item and index 1 gives its state.
std::vector<std::string> titles(const Candidate& candidate) {
    std::vector<std::string> texts;
    for (const auto& line : candidate.evidence) texts.push_back(line.title.english);
    return texts;
}

// Texts stay in the order in which the builder adds the restrictions; for volumes, use by
// containers comes before ownership doubt.
std::vector<std::string> restrictionTexts(const Candidate& candidate) {
    std::vector<std::string> texts;
    for (const auto& restriction : candidate.restrictions()) texts.push_back(restriction.message().english);
    return texts;
}

// Sets four fields and leaves mounts, labels, sizes and the image id at their defaults, so each
// test adds just what it is about. The image argument may be a tag or an id.
DockerContainer container(std::string id, std::string name, std::string image, std::string state) {
    DockerContainer record;
    record.id = std::move(id);
    record.name = std::move(name);
    record.image = std::move(image);
    record.state = std::move(state);
    return record;
}

// Sizes and labels stay unset; tests that need them assign them afterwards.
DockerImage image(std::string id, std::vector<std::string> tags) {
    DockerImage record;
    record.id = std::move(id);
    record.repoTags = std::move(tags);
    return record;
}

DockerVolume volume(std::string name, std::int64_t links = 0) {
    DockerVolume record;
    record.name = std::move(name);
    // Built from record.name because the name parameter has already been moved from on the line
    // above.
    record.mountpoint = "/var/lib/docker/volumes/" + record.name + "/_data";
    record.links = links;
    return record;
}

// The two flags stand side by side and have the same type, so a swapped call would compile: first
// in use, then shared. The size is fixed at 4,100 bytes because the record tests do not compare
// it.
DockerBuildCache record(std::string id, std::string type, bool inUse, bool shared, std::string description = "") {
    return DockerBuildCache{std::move(id), std::move(type), ByteCount{4'100}, inUse, shared, std::move(description)};
}

class DockerCandidateBuilderTest : public ::testing::Test {
protected:
    ScanContext context = testing::makeContext(home);
    DockerInventory inventory;
    // Must stay below the two members it is built from, since members are initialised in
    // declaration order. Tests assign to the inventory after construction and expect the builder
    // to see it, so the builder has to work on this object and not on a snapshot.
    DockerCandidateBuilder builder{inventory, context};
};

TEST_F(DockerCandidateBuilderTest, EveryKindWithItsClassRestrictionsAndMethods) {
    // The four outputs go into the same inventory one after another, so each later step works on
    // the records the earlier ones left there.
    DockerOutput::readDiskUsage(recorded::systemDf, inventory);
    DockerOutput::mergeContainerList(recorded::containerList, inventory);
    DockerOutput::applyContainerDetails(recorded::containerDetails, inventory);
    DockerOutput::applyImageDetails(recorded::imageDetails, inventory);

    // Candidates are added kind by kind, and the expected table follows that order: containers at
    // 0 to 4, images at 5 to 10, build cache at 11 and 12, volumes at 13 to 15.
    std::vector<Candidate> candidates;
    for (const auto& entry : inventory.containers) candidates.push_back(builder.container(entry));
    for (const auto& entry : inventory.images) candidates.push_back(builder.image(entry));
    for (const auto& entry : inventory.buildCache) {
        // The result is optional here, unlike for the other kinds, because a build cache record
        // without an id gives no candidate.
        if (auto candidate = builder.buildCache(entry)) candidates.push_back(std::move(*candidate));
    }
    for (const auto& entry : inventory.volumes) candidates.push_back(builder.volume(entry));

    struct Expected {
        std::string id;
        std::string group;
        ItemClass itemClass;
        std::optional<Priority> priority;
        std::vector<std::string> restrictions;
        // A restricted item keeps its removal method; only the protected image has none. An empty
        // list therefore means that removal is not offered at all, not that it is held back for
        // now.
        std::vector<DeletionMethod> methods;
        // Selectable is true in the rows that have a method and no restriction. Rows with a
        // restriction, and the protected row, which has no method, are not.
        bool selectable;
    };
    using Method = DeletionMethod;
    const std::string running = "The container is running. Stop it in Docker first.";
    // Read from the catalog and not spelled out, so rewording this message does not break the
    // table.
    const std::string unverified = L::core::docker::restrictionOwnershipUnverified().english;
    // The wording depends on the count: one container gives "remove it first", two give "remove
    // those first". The third container is not running and is held back by ownership doubt alone,
    // while the second volume has both reasons, its use being named first.
    const std::vector<Expected> expected{
        {"docker.container:" + recorded::shopWeb1ContainerID,
         "Containers",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {running},
         {{Method::DockerRemoveContainer{recorded::shopWeb1ContainerID}}},
         false},
        {"docker.container:" + recorded::shopDb1ContainerID,
         "Containers",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {},
         {{Method::DockerRemoveContainer{recorded::shopDb1ContainerID}}},
         true},
        {"docker.container:" + recorded::lanternCacheContainerID,
         "Containers",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {unverified},
         {{Method::DockerRemoveContainer{recorded::lanternCacheContainerID}}},
         false},
        // Paused: docker counts it as running, so it is not offered as a stopped container.
        {"docker.container:" + recorded::builderTmpContainerID,
         "Containers",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {running},
         {{Method::DockerRemoveContainer{recorded::builderTmpContainerID}}},
         false},
        {"docker.container:" + recorded::scratchRunContainerID,
         "Containers",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {},
         {{Method::DockerRemoveContainer{recorded::scratchRunContainerID}}},
         true},
        {"docker.image:" + recorded::shopWebImageID,
         "Images",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {"Referenced by 1 container; remove it first."},
         {{Method::DockerRemoveImage{recorded::shopWebImageID}}},
         false},
        {"docker.image:" + recorded::postgresImageID,
         "Images",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {"Referenced by 1 container; remove it first."},
         {{Method::DockerRemoveImage{recorded::postgresImageID}}},
         false},
        {"docker.image:" + recorded::redisImageID,
         "Images",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {"Referenced by 1 container; remove it first."},
         {{Method::DockerRemoveImage{recorded::redisImageID}}},
         false},
        {"docker.image:" + recorded::alpineImageID,
         "Images",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {"Referenced by 2 containers; remove those first."},
         {{Method::DockerRemoveImage{recorded::alpineImageID}}},
         false},
        {"docker.image:" + recorded::swiftImageID, "Images", ItemClass::protected_, std::nullopt, {}, {}, false},
        {"docker.image:" + recorded::danglingImageID,
         "Images",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {},
         {{Method::DockerRemoveImage{recorded::danglingImageID}}},
         true},
        {"docker.buildcache:k3v9w1x7q2p4r8s6t0u5y3z1a",
         "Build cache",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {},
         {{Method::DockerRemoveBuildCache{"k3v9w1x7q2p4r8s6t0u5y3z1a"}}},
         true},
        {"docker.buildcache:m2n4b6v8c0x1z3l5k7j9h1g3f",
         "Build cache",
         ItemClass::reviewFirst,
         Priority::checkDependencies,
         {"Currently in use by a build."},
         {{Method::DockerRemoveBuildCache{"m2n4b6v8c0x1z3l5k7j9h1g3f"}}},
         false},
        {"docker.volume:shop_pgdata",
         "Volumes",
         ItemClass::personalData,
         Priority::keepByDefault,
         {"Used by 1 container."},
         {{Method::DockerRemoveVolume{"shop_pgdata"}}},
         false},
        {"docker.volume:lantern-data",
         "Volumes",
         ItemClass::personalData,
         Priority::keepByDefault,
         {"Used by 1 container.", unverified},
         {{Method::DockerRemoveVolume{"lantern-data"}}},
         false},
        {"docker.volume:scratch",
         "Volumes",
         ItemClass::personalData,
         Priority::keepByDefault,
         {},
         {{Method::DockerRemoveVolume{"scratch"}}},
         true},
    };
    // Fatal, as the loop indexes both lists with the same position.
    ASSERT_EQ(candidates.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto& candidate = candidates[index];
        const auto& want = expected[index];
        SCOPED_TRACE(want.id);
        EXPECT_EQ(candidate.id.rawValue, want.id);
        EXPECT_EQ(candidate.providerID, ProviderID("docker"));
        EXPECT_EQ(candidate.group, want.group);
        EXPECT_EQ(candidate.itemClass, want.itemClass);
        EXPECT_EQ(candidate.priority, want.priority);
        EXPECT_EQ(restrictionTexts(candidate), want.restrictions);
        EXPECT_EQ(candidate.availableMethods, want.methods);
        EXPECT_EQ(candidate.isSelectable(), want.selectable);
        EXPECT_EQ(candidate.requiredPermission, Permission::dockerRunning);
        // Docker items may be selectable but are not recommended, whichever kind they are.
        EXPECT_FALSE(candidate.isRecommended);
        EXPECT_EQ(candidate.discoveredAt, testing::fixedNow);
        // Sizes come from Docker's own report, not from measuring files, and for the same reason
        // there is no file identity to check.
        EXPECT_EQ(candidate.size.basis, SizeBasis::reportedByTool);
        EXPECT_FALSE(candidate.identity);
        // Containers, images and volumes carry a protection verdict even when they turn out
        // unprotected, so the presence of a value does not mean protected. Build cache records
        // have no verdict.
        EXPECT_EQ(candidate.protection().has_value(), want.group != "Build cache");
    }
    // Indices 0, 5, 11 and 13 are the first entries of each kind. The location is the kind
    // followed by the full id or name, without shortening.
    EXPECT_EQ(candidates[0].location, "docker container " + recorded::shopWeb1ContainerID);
    EXPECT_EQ(candidates[5].location, "docker image " + recorded::shopWebImageID);
    EXPECT_EQ(candidates[11].location, "docker build cache k3v9w1x7q2p4r8s6t0u5y3z1a");
    EXPECT_EQ(candidates[13].location, "docker volume shop_pgdata");
}

TEST_F(DockerCandidateBuilderTest, StoppedContainerOfAComposeProject) {
    // The id has 16 characters to show both uses: the evidence text shortens it to the first 12,
    // while the candidate's kind keeps it whole.
    auto database = container("0123456789abcdef", "shop-db-1", "postgres:16", "Exited (137) 5 minutes ago");
    // The unnamed entry in the middle must vanish from the mounts line without leaving a stray
    // comma.
    database.mounts = {"pgdata", "", "/Users/example/src"};
    database.sizeRW = ByteCount{63};
    // Both labels appear as evidence, and the owner is the value of the project label.
    database.labels = {{projectLabel, "shop"}, {projectLabel + ".working_dir", "/Users/example/shop"}};
    const auto candidate = builder.container(database);
    EXPECT_EQ(candidate.name, LocalizedMessage::verbatim("shop-db-1"));
    EXPECT_EQ(candidate.kind, CandidateKind{CandidateKind::DockerContainer{"0123456789abcdef"}});
    EXPECT_EQ(candidate.owner(), LocalizedMessage::verbatim("shop"));
    EXPECT_EQ(titles(candidate),
              (std::vector<std::string>{"Container shop-db-1 (0123456789ab)", "Stopped (Exited (137) 5 minutes ago)",
                                        "Mounts: pgdata, /Users/example/src", "Compose project label: shop",
                                        "Compose working directory: /Users/example/shop"}));
    // The image is given as the detail of the identifying line, not as a line of its own.
    EXPECT_EQ(candidate.evidence[0].detail->english, "image postgres:16");
    EXPECT_EQ(candidate.evidence[0].ruleID, RuleID("F1"));
    EXPECT_EQ(candidate.evidence[0].source, EvidenceSource{EvidenceSource::Tool{"docker"}});
    EXPECT_EQ(candidate.summary.english,
              "A stopped container. Its writable layer is small; its image and volumes are listed separately.");
    ASSERT_EQ(candidate.uncertainty().size(), 1u);
    // Explains the 63 bytes checked below: they are what the container itself wrote, not the size
    // of its image.
    EXPECT_EQ(candidate.uncertainty()[0].english,
              "Container size is the writable layer only; image layers are shared.");
    EXPECT_EQ(candidate.consequence.english,
              "The container and its writable layer are removed. Volumes are NOT removed (they are separate items). "
              "The image stays.");
    EXPECT_EQ(candidate.recreatability.message().english, "Yes — recreate it from its image or Compose file.");
    // A container has one size, used for both figures. An image has two different ones, as a later
    // test shows.
    EXPECT_EQ(candidate.size.logical, ByteCount{63});
    EXPECT_EQ(candidate.size.allocated, ByteCount{63});
    EXPECT_EQ(candidate.size.displayText(), "63 bytes");
    EXPECT_TRUE(candidate.restrictions().empty());
    EXPECT_TRUE(candidate.isSelectable());
}

TEST_F(DockerCandidateBuilderTest, RunningPausedAndRestartingContainersAreHeldBack) {
    // Covers the short state words and the longer status texts, in mixed case. Paused and
    // restarting count as running, including "Up 1 hour (Paused)", where the word stands at the
    // end.
    for (const std::string state : {"Up 2 hours", "RUNNING", "running", "paused", "Up 1 hour (Paused)", "restarting",
                                    "Restarting (1) 5 seconds ago"}) {
        const auto candidate = builder.container(container("0123456789ab", "web", "nginx", state));
        SCOPED_TRACE(state);
        EXPECT_EQ(titles(candidate)[1], "Running");
        EXPECT_EQ(candidate.summary.english, "A running container.");
        EXPECT_EQ(restrictionTexts(candidate),
                  std::vector<std::string>{"The container is running. Stop it in Docker first."});
        // The method is still present, so it is the restriction that makes the container
        // unselectable.
        EXPECT_EQ(candidate.availableMethods.size(), 1u);
        EXPECT_FALSE(candidate.isSelectable());
    }
    // States in which nothing is running, including a container that was created but not started,
    // carry no restriction.
    for (const std::string state : {"exited", "Exited (0) 2 hours ago", "created", "dead"}) {
        EXPECT_TRUE(builder.container(container("0123456789ab", "web", "nginx", state)).isSelectable()) << state;
    }
}

TEST_F(DockerCandidateBuilderTest, ContainerWithoutNameMountsOrLabels) {
    auto nameless = container("0123456789abcdef", "", "alpine", "exited");
    auto candidate = builder.container(nameless);
    // Without a name the shortened id takes its place. The evidence title keeps its pattern and
    // shows a double space where the name would be.
    EXPECT_EQ(candidate.name.english, "0123456789ab");
    EXPECT_EQ(titles(candidate),
              (std::vector<std::string>{"Container  (0123456789ab)", "Stopped (exited)",
                                        "No Compose project label; ownership not inferred from the name"}));
    // The missing label lowers the confidence, and no owner is set, since ownership is not guessed
    // from the name.
    EXPECT_EQ(candidate.evidence[2].confidence, Confidence::medium);
    EXPECT_FALSE(candidate.owner());
    // An unreported size stays absent and is shown as a dash; it is not turned into zero.
    EXPECT_FALSE(candidate.size.logical);
    EXPECT_EQ(candidate.size.displayText(), "—");
    // A mount list with just an unnamed entry still produces the line, with nothing after the
    // colon. With no entries at all, as above, the line is left out.
    nameless.mounts = {""};
    candidate = builder.container(nameless);
    EXPECT_EQ(titles(candidate)[2], "Mounts: ");
}

TEST_F(DockerCandidateBuilderTest, ProtectedContainerListsTheProfilesReasons) {
    // The container is stopped and unlabelled, so neither a running state nor a restriction
    // explains the result. The recorded swift image in the first test is protected as well.
    const auto candidate = builder.container(container("0123456789ab", "build", "swift:5.10", "exited"));
    EXPECT_EQ(candidate.itemClass, ItemClass::protected_);
    EXPECT_FALSE(candidate.priority);
    EXPECT_TRUE(candidate.availableMethods.empty());
    // Fatal, because the following lines read through the optional and take the last reason.
    ASSERT_TRUE(candidate.protection() && candidate.protection()->isProtected);
    ASSERT_FALSE(candidate.protection()->reasons.empty());
    // The reasons are added at the end of the evidence and marked as coming from the protection
    // profile, so the user can see why nothing is offered.
    EXPECT_EQ(candidate.evidence.back().title, candidate.protection()->reasons.back());
    EXPECT_EQ(candidate.evidence.back().source, EvidenceSource{EvidenceSource::ProtectionProfile{}});
    EXPECT_FALSE(candidate.isSelectable());
}

TEST_F(DockerCandidateBuilderTest, UsedImageWithSizesAndComposeOwners) {
    const std::string id = "sha256:" + std::string(64, 'a');
    // The first tag becomes the image's name; both belong to the same image.
    auto used = image(id, {"shop-web:1.2", "shop-web:latest"});
    used.size = ByteCount{51'200'000};
    used.uniqueSize = ByteCount{1'200'000};
    used.sharedSize = ByteCount{50'000'000};
    // The next three containers are matched in different ways: this one by a tag, the second by
    // its image id although its image text says "other", and the third by the id standing in the
    // image field.
    auto web1 = container("111111111111", "web-1", "shop-web:1.2", "exited");
    web1.labels = {{projectLabel, "shop"}};
    auto web2 = container("222222222222", "", "other", "exited");
    web2.imageID = id;
    auto web3 = container("333333333333", "web-3", id, "Up 1 hour");
    web3.labels = {{projectLabel, "shop-staging"}};
    // A bare name is not completed to "shop-web:latest", so this container does not count and the
    // total stays at three.
    const auto latestOnly = container("444444444444", "bare", "shop-web", "exited");
    inventory.containers = {web1, web2, web3, latestOnly};

    const auto candidate = builder.image(used);
    EXPECT_EQ(candidate.name, LocalizedMessage::verbatim("shop-web:1.2"));
    // Users are listed in inventory order, and the nameless one leaves an empty place between two
    // commas. Each project found on the using containers adds a line of its own.
    EXPECT_EQ(titles(candidate),
              (std::vector<std::string>{"Image shop-web:1.2", "Unique 1.20 MB, shared 50.0 MB with other images",
                                        "Used by: web-1, , web-3", "Compose project label: shop",
                                        "Compose project label: shop-staging"}));
    EXPECT_EQ(candidate.evidence[0].detail, LocalizedMessage::verbatim(id));
    EXPECT_EQ(candidate.evidence[0].ruleID, RuleID("F2"));
    EXPECT_EQ(candidate.evidence[3].ruleID, RuleID("F1"));
    // With two projects there is still one owner, and it is the later one in the inventory.
    EXPECT_EQ(candidate.owner(), LocalizedMessage::verbatim("shop-staging"));
    EXPECT_EQ(restrictionTexts(candidate), std::vector<std::string>{"Referenced by 3 containers; remove those first."});
    EXPECT_EQ(candidate.summary.english, "An image referenced by existing containers.");
    // The logical size is the whole image and the allocated size the unique part: 51.2 MB consists
    // of 1.2 MB unique and 50 MB shared. The text shown to the user takes the unique part, which
    // is what removal frees.
    EXPECT_EQ(candidate.size.logical, ByteCount{51'200'000});
    EXPECT_EQ(candidate.size.allocated, ByteCount{1'200'000});
    EXPECT_EQ(candidate.size.displayText(), "1.20 MB");
    EXPECT_EQ(candidate.recreatability, (Recreatability{Recreatability::Redownload{L::core::docker::imageRecreate()}}));
    EXPECT_EQ(candidate.consequence.english,
              "Docker removes the image layers not shared with other images. Pull or rebuild it to get it back.");
    EXPECT_EQ(candidate.uncertainty().front().english,
              "Reclaimed space is the unique size; shared layers stay while other images use them.");
}

TEST_F(DockerCandidateBuilderTest, UntaggedUnusedImage) {
    const std::string digits = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    // This placeholder is not treated as a tag. The name is built from the first 12 digits after
    // "sha256:", so the algorithm prefix is not shown.
    auto dangling = image("sha256:" + digits, {"<none>:<none>"});
    dangling.size = ByteCount{1'200'000};
    dangling.containers = 2;  // docker's own count is not consulted
    // Uses a different image, so the candidate must report that no container uses it.
    inventory.containers = {container("111111111111", "x", "shop-web", "exited")};
    const auto candidate = builder.image(dangling);
    EXPECT_EQ(candidate.name, L::core::docker::imageUntaggedName("0123456789ab"));
    EXPECT_EQ(candidate.name.english, "untagged 0123456789ab");
    EXPECT_EQ(titles(candidate),
              (std::vector<std::string>{"Image untagged 0123456789ab", "No container uses this image"}));
    // The title contains the name as a message and not as finished text, which lets the "untagged"
    // part be translated along with it.
    EXPECT_EQ(candidate.evidence[0].title, L::core::docker::imageEvidenceTitle(candidate.name));
    EXPECT_EQ(candidate.summary.english, "An image no container currently uses.");
    // No unique size was reported, so the full size is used in its place.
    EXPECT_EQ(candidate.size.allocated, ByteCount{1'200'000});
    EXPECT_TRUE(candidate.restrictions().empty());
    EXPECT_TRUE(candidate.isSelectable());
}

TEST_F(DockerCandidateBuilderTest, ImageOwnershipDoubtReadsOnlyItsTags) {
    // There is no label and no container here; the tag alone raises the doubt about ownership.
    EXPECT_EQ(restrictionTexts(builder.image(image("aaaaaaaaaaaa", {"lantern/api:2"}))),
              std::vector<std::string>{L::core::docker::restrictionOwnershipUnverified().english});
    // The same tag with a project label on the image carries no restriction.
    auto labelled = image("aaaaaaaaaaaa", {"lantern/api:2"});
    labelled.labels = {{projectLabel, "lantern"}};
    EXPECT_TRUE(builder.image(labelled).restrictions().empty());
}

TEST_F(DockerCandidateBuilderTest, BuildCacheRecords) {
    // Dereferenced without a check because the id is not empty; an empty one gives no value, as
    // the last line of this test shows.
    auto candidate = *builder.buildCache(record("abcdef0123456789xyz", "regular", false, false));
    EXPECT_EQ(candidate.name, L::core::docker::buildCacheName("abcdef012345", "regular"));
    EXPECT_EQ(candidate.name.english, "Build cache abcdef012345 (regular)");
    // The name shortens the id to 12 characters, but the location keeps all of it.
    EXPECT_EQ(candidate.location, "docker build cache abcdef0123456789xyz");
    EXPECT_EQ(candidate.summary.english, "A BuildKit cache record.");
    // Two lines are expected, one about use and one about sharing. The rule is attached to the
    // first of them.
    EXPECT_EQ(titles(candidate), (std::vector<std::string>{"Not in use", "Private record"}));
    EXPECT_EQ(candidate.evidence[0].ruleID, RuleID("F3"));
    EXPECT_FALSE(candidate.evidence[1].ruleID);
    EXPECT_TRUE(candidate.uncertainty().empty());
    EXPECT_TRUE(candidate.restrictions().empty());
    EXPECT_FALSE(candidate.owner());
    EXPECT_EQ(candidate.consequence.english, "The next build that needs this step rebuilds it.");
    EXPECT_EQ(candidate.recreatability.message().english, "Yes — rebuilt by the next build.");
    EXPECT_TRUE(candidate.isSelectable());

    // In use and shared at once. The description replaces the general summary, an uncertainty
    // appears, and use by a build becomes a restriction while the method stays listed.
    candidate = *builder.buildCache(
        record("abcdef0123456789xyz", "regular", true, true, "mount / from exec /bin/sh -c npm ci"));
    EXPECT_EQ(titles(candidate), (std::vector<std::string>{"In use by a build", "Shared with other records"}));
    EXPECT_EQ(candidate.summary, LocalizedMessage::verbatim("mount / from exec /bin/sh -c npm ci"));
    EXPECT_EQ(candidate.uncertainty(), std::vector<LocalizedMessage>{L::core::docker::buildCacheUncertainty()});
    EXPECT_EQ(restrictionTexts(candidate), std::vector<std::string>{"Currently in use by a build."});
    EXPECT_EQ(candidate.availableMethods.size(), 1u);
    EXPECT_FALSE(candidate.isSelectable());

    // An id shorter than 12 characters is shown whole, and a missing type leaves empty
    // parentheses.
    EXPECT_EQ(builder.buildCache(record("abcde", "", false, false))->name.english, "Build cache abcde ()");
    // Without an id there would be nothing to pass to the removal method, so no candidate is made.
    EXPECT_FALSE(builder.buildCache(record("", "regular", false, false)));
}

TEST_F(DockerCandidateBuilderTest, VolumesAndTheirUsers) {
    auto db1 = container("111111111111", "shop-db-1", "postgres", "exited");
    db1.mounts = {"pgdata"};
    auto db2 = container("222222222222", "shop-db-2", "postgres", "exited");
    // Holds a folder path ending in the volume's name as well as the volume itself; the container
    // must be counted once.
    db2.mounts = {"/Users/example/pgdata", "pgdata"};
    const auto bind = [] {
        auto other = container("333333333333", "other", "postgres", "exited");
        // Neither entry is the volume: one is a path that merely ends in its name, the other
        // differs in case. Mounts are compared as whole strings with case respected.
        other.mounts = {"/Users/example/pgdata", "PGDATA"};
        return other;
    }();
    // Just the container with the lookalike mounts is present, so the volume must look unused.
    inventory.containers = {bind};

    auto candidate = builder.volume(volume("pgdata"));
    EXPECT_EQ(titles(candidate), (std::vector<std::string>{"Volume pgdata", "No Compose project label"}));
    EXPECT_EQ(candidate.evidence[0].detail, LocalizedMessage::verbatim("/var/lib/docker/volumes/pgdata/_data"));
    EXPECT_EQ(candidate.evidence[0].ruleID, RuleID("F4"));
    // As with containers, a missing project label is reported with medium confidence and not as a
    // certain finding.
    EXPECT_EQ(candidate.evidence[1].confidence, Confidence::medium);
    EXPECT_TRUE(candidate.restrictions().empty());
    EXPECT_EQ(
        candidate.summary.english,
        "A Docker volume holds data your containers wrote (databases, uploads). Volumes are never removed together "
        "with containers.");
    EXPECT_EQ(candidate.consequence.english, "All data in the volume is permanently lost.");
    EXPECT_EQ(candidate.recreatability.message().english, "No — volume data is not regenerated.");
    EXPECT_TRUE(candidate.uncertainty().empty());
    EXPECT_TRUE(candidate.isSelectable());

    // The lookalike stands between the two real users, which shows that it is skipped and that the
    // others keep their inventory order.
    inventory.containers = {db1, bind, db2};
    candidate = builder.volume(volume("pgdata"));
    EXPECT_EQ(titles(candidate).back(), "Mounted by: shop-db-1, shop-db-2");
    EXPECT_EQ(restrictionTexts(candidate), std::vector<std::string>{"Used by 2 containers."});
    EXPECT_FALSE(candidate.isSelectable());

    inventory.containers = {db1};
    // Docker reports three links while the inventory knows one user, and the restriction says
    // three. In the case above, zero links and two known users gave two, so the higher count is
    // the one that holds.
    EXPECT_EQ(restrictionTexts(builder.volume(volume("pgdata", 3))), std::vector<std::string>{"Used by 3 containers."});
    inventory.containers = {};
    candidate = builder.volume(volume("pgdata", 1));
    // With a reported link but no known container there is no "Mounted by" line, yet the
    // restriction still applies. A volume is thus held back even if its user cannot be named.
    EXPECT_EQ(titles(candidate).size(), 2u);
    EXPECT_EQ(restrictionTexts(candidate), std::vector<std::string>{"Used by 1 container."});
}

TEST_F(DockerCandidateBuilderTest, VolumeOwnersAndProtection) {
    auto shop = volume("shop_pgdata");
    shop.labels = {{projectLabel, "shop"}};
    EXPECT_EQ(builder.volume(shop).owner(), LocalizedMessage::verbatim("shop"));
    EXPECT_EQ(titles(builder.volume(shop))[1], "Compose project label: shop");
    // Replaces the project label, leaving the working directory. The owner is then the last part
    // of that path, "shop".
    shop.labels = {{projectLabel + ".working_dir", "/Users/example/shop"}};
    EXPECT_EQ(builder.volume(shop).owner(), LocalizedMessage::verbatim("shop"));

    // The name alone leads to protection here, as the volume has no labels, links or users.
    const auto protectedVolume = builder.volume(volume("lyre-to-loom-cache"));
    EXPECT_EQ(protectedVolume.itemClass, ItemClass::protected_);
    EXPECT_FALSE(protectedVolume.priority);
    EXPECT_TRUE(protectedVolume.availableMethods.empty());
    ASSERT_TRUE(protectedVolume.protection() && protectedVolume.protection()->isProtected);
    // Exactly two lines: unlike a protected container, a protected volume does not repeat the
    // protection reasons in its evidence. They are found in its protection value.
    EXPECT_EQ(titles(protectedVolume),
              (std::vector<std::string>{"Volume lyre-to-loom-cache", "No Compose project label"}));
}

}  // namespace
}  // namespace qm
