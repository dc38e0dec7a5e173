/*
 * Checks that a digest text keeps any string exactly as given, while a digest and its own text
 * count as one value for equality, hashing and sets. The sample digest and its text serve all the
 * tests: the first varies the spelling, the second varies the numbers, and the third follows one
 * object through empty, set, moved, cleared and set again.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/model/DigestText.h"
#include "core/model/Json.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

const ContentDigest sampleDigest{0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0, 0xffffffffffffffffULL, 18};
// Has to stay below the digest it is computed from, since globals in one file are initialised in
// order.
const std::string sampleText = sampleDigest.text();

// Texts of the digest's form that spell its numbers in another way, and texts of no such form:
// each reads back exactly as given, and none equals the digest it resembles.
TEST(DigestTextTest, EveryTextReadsBackAsGiven) {
    std::string upper = sampleText;
    upper[1] = 'A';  // "0a..." becomes "0A..."
    // Four 64-bit words take 64 hex digits, so the cases cut at 64, just before the dash and the
    // count. A lenient number parser would take "018" or "+18" for 18 and lose the spelling, and
    // the twenty nines do not fit in 64 bits.
    const std::string cases[] = {
        sampleText,
        std::string(64, '0') + "-0",
        "abc-3",
        "d",
        upper,
        sampleText.substr(0, 64) + "-018",
        sampleText.substr(0, 64) + "-+18",
        sampleText.substr(0, 64) + "--18",
        sampleText.substr(0, 64) + "-",
        sampleText.substr(0, 64) + "-18 ",
        sampleText.substr(0, 63) + "-18",
        sampleText.substr(0, 64) + "-99999999999999999999",
        sampleText.substr(0, 64) + "x18",
        "-" + sampleText.substr(1),
    };
    for (const std::string& text : cases) {
        const DigestText digest(text);
        EXPECT_EQ(digest.str(), text);
        EXPECT_FALSE(digest.empty()) << text;
        const DigestText copy = digest;
        EXPECT_EQ(copy, digest) << text;
        EXPECT_EQ(std::hash<DigestText>{}(copy), std::hash<DigestText>{}(digest)) << text;
        EXPECT_EQ(testing::roundTrip(digest), digest) << text;
        // In JSON the digest is a plain string, whichever way it is held.
        EXPECT_EQ(testing::compactJson(digest), json::Value(text).dump());
        // Only the sample text itself spells the digest; a near miss that compared equal would
        // merge different values.
        if (text != sampleText) {
            EXPECT_NE(digest, DigestText(sampleDigest)) << text;
        }
    }
}

TEST(DigestTextTest, DigestAndItsTextAreOneValue) {
    const DigestText fromDigest(sampleDigest);
    const DigestText fromText(sampleText);
    EXPECT_EQ(fromDigest, fromText);
    EXPECT_EQ(fromDigest.str(), sampleText);
    EXPECT_EQ(std::hash<DigestText>{}(fromDigest), std::hash<DigestText>{}(fromText));
    // Three go in and two remain, because the first two hash and compare alike.
    EXPECT_EQ(std::unordered_set<DigestText>({fromDigest, fromText, DigestText("abc-3")}).size(), 2u);
    // A change in any one word or in the count is another value.
    const ContentDigest changed[] = {
        {sampleDigest.a ^ 1, sampleDigest.b, sampleDigest.c, sampleDigest.d, 18},
        {sampleDigest.a, sampleDigest.b ^ 1, sampleDigest.c, sampleDigest.d, 18},
        {sampleDigest.a, sampleDigest.b, sampleDigest.c ^ 1, sampleDigest.d, 18},
        {sampleDigest.a, sampleDigest.b, sampleDigest.c, sampleDigest.d ^ 1, 18},
        {sampleDigest.a, sampleDigest.b, sampleDigest.c, sampleDigest.d, 17},
    };
    // Flipping the lowest bit turns the third word from 0 into 1, for example. Each change is
    // tried on digests built from numbers and again on those built from text.
    for (const ContentDigest& other : changed) {
        EXPECT_NE(fromDigest, DigestText(other)) << other.text();
        EXPECT_NE(fromText, DigestText(other.text())) << other.text();
    }
    EXPECT_NE(DigestText("abc-3"), DigestText("abc-4"));
}

TEST(DigestTextTest, EmptyUntilSetAndAfterClear) {
    DigestText digest;
    EXPECT_TRUE(digest.empty());
    EXPECT_EQ(digest.str(), "");
    EXPECT_EQ(digest, DigestText(""));
    // A digest whose numbers are all zero is still a value, distinct from having none.
    EXPECT_NE(digest, DigestText(ContentDigest{}));
    digest = "abc-3";
    DigestText moved = std::move(digest);
    EXPECT_EQ(moved.str(), "abc-3");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    // One object goes from holding free text, through empty, to holding a digest, so nothing of
    // the earlier content may remain.
    moved = sampleDigest;
    EXPECT_EQ(moved.str(), sampleText);
    EXPECT_FALSE(moved.empty());
}

}  // namespace
}  // namespace qm
