/*
 * Pins the accepted lengths and characters of Docker identifiers by testing values just inside and
 * just outside the limits. The predicates are called without an object and the tests share no
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/model/DockerIdentifier.h"

namespace qm {
namespace {

TEST(DockerIdentifierTest, ContainerAndImageIDs) {
    const std::string twelve = "0123456789ab";
    const std::string sixtyFour(64, 'f');
    EXPECT_TRUE(DockerIdentifier::isContainerID(twelve));
    EXPECT_TRUE(DockerIdentifier::isContainerID(sixtyFour));
    // Eleven and 65 characters lie just outside the accepted 12 and 64. The upper-case and
    // leading-dash samples below are 12 long, so there the character alone decides.
    EXPECT_FALSE(DockerIdentifier::isContainerID("0123456789a"));
    EXPECT_FALSE(DockerIdentifier::isContainerID(sixtyFour + "0"));
    EXPECT_FALSE(DockerIdentifier::isContainerID("0123456789AB"));
    EXPECT_FALSE(DockerIdentifier::isContainerID("-123456789ab"));
    EXPECT_FALSE(DockerIdentifier::isContainerID("sha256:" + twelve));
    EXPECT_FALSE(DockerIdentifier::isContainerID(""));

    EXPECT_TRUE(DockerIdentifier::isImageID(twelve));
    EXPECT_TRUE(DockerIdentifier::isImageID("sha256:" + sixtyFour));
    EXPECT_FALSE(DockerIdentifier::isImageID("sha256:" + sixtyFour + "0"));
    EXPECT_FALSE(DockerIdentifier::isImageID("sha256:"));
    EXPECT_FALSE(DockerIdentifier::isImageID("sha512:" + sixtyFour));
    // A value with leading dashes could be taken for an option on a command line.
    EXPECT_FALSE(DockerIdentifier::isImageID("--format=" + twelve));
}

TEST(DockerIdentifierTest, VolumeNamesAndBuildCacheIDs) {
    EXPECT_TRUE(DockerIdentifier::isVolumeName("shop_pgdata"));
    EXPECT_TRUE(DockerIdentifier::isVolumeName("a"));
    // One letter and 254 dashes make 255 characters, which is accepted; 256 is not. A dash is
    // allowed after the first character but not as the first.
    EXPECT_TRUE(DockerIdentifier::isVolumeName("a" + std::string(254, '-')));
    EXPECT_FALSE(DockerIdentifier::isVolumeName("a" + std::string(255, '-')));
    EXPECT_FALSE(DockerIdentifier::isVolumeName("_data"));
    EXPECT_FALSE(DockerIdentifier::isVolumeName("-v"));
    EXPECT_FALSE(DockerIdentifier::isVolumeName("a/b"));
    EXPECT_FALSE(DockerIdentifier::isVolumeName(""));

    EXPECT_FALSE(DockerIdentifier::isBuildCacheID("abcdefg"));
    EXPECT_TRUE(DockerIdentifier::isBuildCacheID("abcdefgh"));
    EXPECT_TRUE(DockerIdentifier::isBuildCacheID(std::string(128, 'Z')));
    EXPECT_FALSE(DockerIdentifier::isBuildCacheID(std::string(129, 'Z')));
    // Nine characters fit between the accepted 8 and 128, so the hyphen is what fails here.
    EXPECT_FALSE(DockerIdentifier::isBuildCacheID("abcd-efgh"));
}

}  // namespace
}  // namespace qm
