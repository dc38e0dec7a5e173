/*
 * Checks how Compose labels on a Docker object become a project name with lines of evidence, and
 * when a familiar name alone casts doubt on ownership. Each test hands a small label map straight
 * to DockerCompose and compares the whole result, so no Docker daemon is involved. The evidence
 * tests and the ownership test rest on the same rule: a project label or a working directory ties
 * an object to a project, a file label does not.
 */
#include <gtest/gtest.h>

#include "core/catalog/L.h"
#include "core/providers/docker/DockerCompose.h"

namespace qm {
namespace {

using Labels = std::map<std::string, std::string>;

const std::string workingDirLabel = "com.docker.compose.project.working_dir";
const std::string filesLabel = "com.docker.compose.project.config_files";

// Reduces the evidence to its English titles, so one comparison covers text, order and number of
// lines.
std::vector<std::string> titles(const DockerComposeEvidence& compose) {
    std::vector<std::string> texts;
    for (const auto& line : compose.evidence) texts.push_back(line.title.english);
    return texts;
}

TEST(DockerComposeTest, ProjectWorkingDirectoryAndFileLinesInOrder) {
    // The file label is given first and also sorts before the working directory by key, yet its
    // line is expected last, so the order comes from the evidence code and not from the labels.
    const auto compose = DockerCompose::evidence({{filesLabel, "/Users/example/shop/compose.yaml"},
                                                  {std::string(DockerCompose::projectKey), "shop"},
                                                  {workingDirLabel, "/Users/example/shop"}},
                                                 DockerCompose::projectKey);
    ASSERT_TRUE(compose);
    EXPECT_EQ(compose->project, "shop");
    EXPECT_EQ(titles(*compose),
              (std::vector<std::string>{"Compose project label: shop", "Compose working directory: /Users/example/shop",
                                        "Compose file: /Users/example/shop/compose.yaml"}));
    const EvidenceSource docker{EvidenceSource::Tool{"docker"}};
    for (const auto& line : compose->evidence) {
        EXPECT_EQ(line.source, docker);
        EXPECT_EQ(line.confidence, Confidence::high);
        EXPECT_FALSE(line.detail);
    }
    // Only the line for the project label carries a rule ID.
    EXPECT_EQ(compose->evidence[0].ruleID, RuleID("F1"));
    EXPECT_EQ(compose->evidence[0].title, L::core::docker::evidenceComposeProject("shop"));
    EXPECT_FALSE(compose->evidence[1].ruleID);
    EXPECT_FALSE(compose->evidence[2].ruleID);
}

TEST(DockerComposeTest, ProjectFromTheWorkingDirectoryAlone) {
    // The project name is the last path component and a trailing slash is ignored: both spellings
    // give "shop", while the title quotes the directory as it was given.
    for (const std::string directory : {"/Users/example/shop", "/Users/example/shop/"}) {
        const auto compose = DockerCompose::evidence({{workingDirLabel, directory}}, DockerCompose::projectKey);
        ASSERT_TRUE(compose);
        EXPECT_EQ(compose->project, "shop");
        EXPECT_EQ(titles(*compose), std::vector<std::string>{"Compose working directory: " + directory});
    }
}

TEST(DockerComposeTest, NoProjectWithoutProjectOrWorkingDirectory) {
    EXPECT_FALSE(
        DockerCompose::evidence({{filesLabel, "/Users/example/shop/compose.yaml"}}, DockerCompose::projectKey));
    EXPECT_FALSE(DockerCompose::evidence({}, DockerCompose::projectKey));
    EXPECT_FALSE(DockerCompose::evidence({{"com.docker.compose.service", "db"}}, DockerCompose::projectKey));
    // A project label that is present but empty still counts, giving a result with an empty name
    // and not a missing result.
    const auto empty =
        DockerCompose::evidence({{std::string(DockerCompose::projectKey), ""}}, DockerCompose::projectKey);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->project, "");
}

TEST(DockerComposeTest, OwnershipDoubtOnlyForTheProjectsNameWithoutComposeLabels) {
    const auto restriction = [](std::vector<std::string> names, Labels labels) {
        return DockerCompose::ownershipRestriction(names, labels, DockerCompose::projectKey);
    };
    const Restriction unverified{Restriction::OwnershipUnverified{L::core::docker::restrictionOwnershipUnverified()}};
    // The name is matched without regard to case and, as the next case shows, anywhere inside any
    // of the names; an unrelated label does not lift the doubt.
    EXPECT_EQ(restriction({"Lantern-DB"}, {}), unverified);
    EXPECT_EQ(restriction({"postgres", "my-lantern-cache"}, {{"other", "x"}}), unverified);
    // The mere presence of a project label or working directory lifts the doubt, whatever its
    // value.
    EXPECT_FALSE(restriction({"Lantern-DB"}, {{std::string(DockerCompose::projectKey), "anything"}}));
    EXPECT_FALSE(restriction({"Lantern-DB"}, {{workingDirLabel, "/Users/example/elsewhere"}}));
    EXPECT_EQ(restriction({"Lantern-DB"}, {{filesLabel, "/x/compose.yaml"}}), unverified);
    EXPECT_FALSE(restriction({"postgres"}, {}));
    EXPECT_FALSE(restriction({}, {}));
    EXPECT_EQ(L::core::docker::restrictionOwnershipUnverified().english,
              "Named like a Lantern Ops resource, but no Compose project label or working directory ties it to that "
              "project. Ownership must be established before it is offered.");
}

}  // namespace
}  // namespace qm
