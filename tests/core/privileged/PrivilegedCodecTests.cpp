/*
 * Checks the JSON text in which requests go to the privileged helper and responses come back: its
 * exact form, that reading restores what was written, and which documents are refused. A message
 * is an object whose one recognised member names the case and holds the case's values. General
 * reading goes through the two short functions below, while the size and nesting limits are tested
 * through decodeRequest. The last test covers the identity strings used for code signing and
 * authorization.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

#include "core/model/JsonError.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/PrivilegedCodec.h"
#include "core/privileged/PrivilegedResponse.h"
#include "support/Thrown.h"

namespace qm {
namespace {

using json::DecodingError;

PrivilegedRequest readRequest(const std::string& text) { return PrivilegedCodec::decode<PrivilegedRequest>(text); }
PrivilegedResponse readResponse(const std::string& text) { return PrivilegedCodec::decode<PrivilegedResponse>(text); }

// A removal request as the app writes it, with the given member left out or replaced.
std::string removalText(const std::string& uid = "1000", bool withProtectedPaths = true) {
    // The uid is pasted in as raw JSON, not as a number, so that tests can pass text such as -1 or
    // 1000.0 that a uint32 could not hold.
    std::string text = R"({"removePath": {"path": "\/a", "requestingUID": )" + uid + R"(,
        "expected": {"device": 1, "inode": 2, "fileType": "regular", "size": 3, "allocated": 4,
                     "modificationTime": 5.5, "linkCount": 1, "flags": 0, "uid": 1000, "gid": 20, "mode": 420},
        "reviewed": {"digest": "d", "entryCount": 1, "inspectedAt": "2025-03-01T09:30:00Z", "role": "generic",
                     "exemptions": []})";
    // This list comes last on purpose for its users: a test finds it by searching for the last
    // "[]", and the exemptions above are an empty list too.
    if (withProtectedPaths) text += R"(, "additionalProtectedPaths": [])";
    return text + "}}";
}

TEST(PrivilegedCodecTests, PingIsAnObjectHoldingAnEmptyObject) {
    const std::string text = PrivilegedCodec::encode(PrivilegedRequest{PrivilegedRequest::Ping{}});
    // The text is compared to the character, so indentation and line breaks are part of what is
    // fixed here.
    EXPECT_EQ(text, "{\n  \"ping\": {}\n}");
    EXPECT_EQ(readRequest(text), PrivilegedRequest{PrivilegedRequest::Ping{}});
}

// The bytes on the socket are the shared encoder's document text, whatever each case holds.
TEST(PrivilegedCodecTests, EveryCaseTravelsAsTheSharedDocumentText) {
    const Timestamp when{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}};
    // Quotes, a space and an accented letter are in the paths so that escaping and non-ASCII text
    // are compared as well.
    PrivilegedRequest::RemovePath removal{
        "/a/b \"c\"", FileIdentity{.device = 1, .inode = 2, .birthTime = 3.5}, ReviewedContent{}, 1000, {"/k", "/é"}};
    removal.reviewed.inspectedAt = when;
    removal.reviewed.exemptions = {ProtectionCategory::video, ProtectionCategory::credentials};
    ContentInspection inspection;
    // One gap of each kind listed here is used, and the unreadable one holds a line break and a
    // slash, which have to be escaped in the same way by both encoders.
    inspection.gaps = {InspectionGap{InspectionGap::AccessDenied{2}}, InspectionGap{InspectionGap::DepthLimit{9}},
                       InspectionGap{InspectionGap::Unreadable{"no\n/way"}}, InspectionGap{InspectionGap::Cancelled{}}};
    inspection.protectedCount = 1;
    inspection.protectedExamples = {ProtectedMatch{"/p", "rule", LocalizedMessage::verbatim("kept")}};
    inspection.inspectedAt = when;
    SizeMeasurement size;
    size.allocated = ByteCount{4096};
    size.basis = SizeBasis::measured;
    // The removal appears twice, once filled in and once with its defaults, because empty lists
    // and absent values are written along other paths than present ones.
    const std::vector<PrivilegedRequest> requests{
        {PrivilegedRequest::Ping{}},
        {removal},
        {PrivilegedRequest::RemovePath{}},
        {PrivilegedRequest::ListRootTrash{}},
        {PrivilegedRequest::InspectPath{"/x/y"}},
        {PrivilegedRequest::SpotlightStatus{"/"}},
        {PrivilegedRequest::SpotlightIndexSize{"/V"}},
        {PrivilegedRequest::SpotlightRebuild{"/V", "t"}},
    };
    for (const auto& request : requests) {
        EXPECT_EQ(PrivilegedCodec::encode(request), json::Encoder::shared().text(request)) << request.value.index();
    }
    // Cases with optional values are listed with and without them, and the trash listing both
    // empty and with entries. A new response case has to be added by hand, since nothing here
    // walks the variant.
    const std::vector<PrivilegedResponse> responses{
        {PrivilegedResponse::Pong{"1"}},
        {PrivilegedResponse::Removed{1, 2, 3, 4}},
        {PrivilegedResponse::Stopped{1, 2, 3, 4, "r"}},
        {PrivilegedResponse::TrashListing{}},
        {PrivilegedResponse::TrashListing{{TrashEntry{"/t/a", FileIdentity{.inode = 7}, 501}, TrashEntry{}}}},
        {PrivilegedResponse::Inspected{}},
        {PrivilegedResponse::Inspected{size, inspection}},
        {PrivilegedResponse::SpotlightStatus{SpotlightRawStatus{"/", true, "on\n"}}},
        {PrivilegedResponse::SpotlightStatus{SpotlightRawStatus{"/", std::nullopt, ""}}},
        {PrivilegedResponse::SpotlightIndexSize{ByteCount{5}, "n"}},
        {PrivilegedResponse::SpotlightIndexSize{std::nullopt, "n"}},
        {PrivilegedResponse::RebuildAccepted{"ok"}},
        {PrivilegedResponse::Rejected{"no"}},
        {PrivilegedResponse::Failed{"bad"}},
    };
    for (const auto& response : responses) {
        EXPECT_EQ(PrivilegedCodec::encode(response), json::Encoder::shared().text(response)) << response.value.index();
    }
}

TEST(PrivilegedCodecTests, DocumentsWithoutExactlyOneCaseNameDoNotRead) {
    // Only names of request cases are counted, and their spelling is case-sensitive. "pong"
    // belongs to the responses and "Ping" matches nothing, so both give zero names, as the empty
    // object does. The last document gives two. Zero and two end in the same error.
    for (const char* text : {R"({"pong": {}})", R"({"Ping": {}})", R"({})", R"({"ping": {}, "listRootTrash": {}})"}) {
        SCOPED_TRACE(text);
        const auto error = testing::thrown<DecodingError>([&] { readRequest(text); });
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.");
    }
}

// Unknown members are skipped both beside the case name and inside its object, so one recognised
// name is left and the document reads.
TEST(PrivilegedCodecTests, OtherMembersBesideTheCaseAreIgnored) {
    EXPECT_EQ(readRequest(R"({"extra": 1, "listRootTrash": {"x": 2}})"),
              PrivilegedRequest{PrivilegedRequest::ListRootTrash{}});
}

// A case without values still needs its braces: null, a number and an array are all refused,
// although nothing would be read from them.
TEST(PrivilegedCodecTests, CasesWithoutValuesNeedAnObject) {
    for (const char* text : {R"({"ping": null})", R"({"ping": 1})", R"({"listRootTrash": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(readRequest(text), DecodingError);
    }
}

TEST(PrivilegedCodecTests, RemovalNeedsItsProtectedPathsAndTakesAnEmptyList) {
    // Leaving the list out is an error and does not mean "nothing protected". A sender with no
    // such paths has to say so with an empty list.
    EXPECT_EQ(testing::thrown<DecodingError>([] { readRequest(removalText("1000", false)); }).kind(),
              DecodingError::Kind::keyNotFound);
    const auto request = readRequest(removalText());
    const auto& removal = std::get<PrivilegedRequest::RemovePath>(request.value);
    // The document spells the path with an escaped slash, which JSON reads as a plain one.
    EXPECT_EQ(removal.path, "/a");
    EXPECT_EQ(removal.requestingUID, 1000u);
    EXPECT_TRUE(removal.additionalProtectedPaths.empty());
    EXPECT_EQ(readRequest(PrivilegedCodec::encode(request)), request);
}

TEST(PrivilegedCodecTests, UidsOutsideTheirRangeDoNotRead) {
    // 4294967296 is one more than a 32-bit unsigned integer holds, and must not wrap around to uid
    // 0. "1000.0" is refused although its value is whole, because of the way it is written.
    for (const char* uid : {"-1", "4294967296", "1000.0"}) {
        SCOPED_TRACE(uid);
        EXPECT_EQ(testing::thrown<DecodingError>([&] { readRequest(removalText(uid)); }).kind(),
                  DecodingError::Kind::dataCorrupted);
    }
}

TEST(PrivilegedCodecTests, LargestByteCountTravelsExactly) {
    // The largest 64-bit value would not survive a detour through double, which rounds it up to
    // 18446744073709551616. The digits are therefore checked in the text as well as after reading.
    const PrivilegedResponse removed{PrivilegedResponse::Removed{1, 2, std::numeric_limits<std::uint64_t>::max(), 3}};
    const std::string text = PrivilegedCodec::encode(removed);
    EXPECT_NE(text.find("18446744073709551615"), std::string::npos);
    EXPECT_EQ(readResponse(text), removed);
}

TEST(PrivilegedCodecTests, AbsentIndexSizeIsLeftOutAndNullReadsAsAbsent) {
    const PrivilegedResponse noSize{PrivilegedResponse::SpotlightIndexSize{std::nullopt, "n"}};
    const std::string text = PrivilegedCodec::encode(noSize);
    // "_0" is the member name of the value that has no label. An absent size leaves out the whole
    // member instead of writing null, yet a reader has to take both forms as absent.
    EXPECT_EQ(text.find("_0"), std::string::npos);
    EXPECT_EQ(readResponse(R"({"spotlightIndexSize": {"note": "n"}})"), noSize);
    EXPECT_EQ(readResponse(R"({"spotlightIndexSize": {"_0": null, "note": "n"}})"), noSize);
    const PrivilegedResponse sized{PrivilegedResponse::SpotlightIndexSize{ByteCount{7}, "n"}};
    EXPECT_EQ(readResponse(R"({"spotlightIndexSize": {"_0": {"bytes": 7}, "note": "n"}})"), sized);
    EXPECT_EQ(readResponse(PrivilegedCodec::encode(sized)), sized);
}

TEST(PrivilegedCodecTests, SpotlightStatusNeedsItsOutputButNotTheIndexingState) {
    // A missing indexing state reads as no value, whereas a missing raw output is an error even
    // when the state is given.
    EXPECT_EQ(readResponse(R"({"spotlightStatus": {"_0": {"volume": "\/", "rawOutput": "r"}}})"),
              (PrivilegedResponse{PrivilegedResponse::SpotlightStatus{{"/", std::nullopt, "r"}}}));
    EXPECT_THROW(readResponse(R"({"spotlightStatus": {"_0": {"volume": "\/", "indexingEnabled": true}}})"),
                 DecodingError);
}

// An empty list is a real answer that says the trash holds nothing. Empty text is no JSON document
// at all and counts as corrupt data.
TEST(PrivilegedCodecTests, EmptyTrashListingIsValidAndEmptyBytesAreNot) {
    EXPECT_EQ(readResponse(R"({"trashListing": {"_0": []}})"), PrivilegedResponse{PrivilegedResponse::TrashListing{}});
    EXPECT_EQ(testing::thrown<DecodingError>([] { readResponse(""); }).kind(), DecodingError::Kind::dataCorrupted);
}

TEST(PrivilegedCodecTests, InspectionTimeArrivesInWholeSeconds) {
    PrivilegedRequest::RemovePath removal;
    removal.path = "/a";
    const auto whole = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9};
    // The half second is dropped on the way, so 09:00:00.500 arrives as 09:00:00. A time with a
    // fraction therefore does not compare equal after a round trip.
    removal.reviewed.inspectedAt = whole + std::chrono::milliseconds{500};
    const auto read = readRequest(PrivilegedCodec::encode(PrivilegedRequest{removal}));
    EXPECT_EQ(std::get<PrivilegedRequest::RemovePath>(read.value).reviewed.inspectedAt, Timestamp{whole});
}

TEST(PrivilegedCodecTests, AnswerTimeoutsByCase) {
    // Removal and rebuild have no timeout at all, so a caller has to handle the missing value and
    // not treat it as zero. Inspections and index sizes get a longer limit than the other cases
    // that have one.
    const std::vector<std::pair<PrivilegedRequest, std::optional<double>>> cases{
        {{PrivilegedRequest::Ping{}}, 15},
        {{PrivilegedRequest::ListRootTrash{}}, 15},
        {{PrivilegedRequest::SpotlightStatus{"/"}}, 15},
        {{PrivilegedRequest::InspectPath{"/a"}}, 120},
        {{PrivilegedRequest::SpotlightIndexSize{"/"}}, 120},
        {{PrivilegedRequest::RemovePath{}}, std::nullopt},
        {{PrivilegedRequest::SpotlightRebuild{"/", "t"}}, std::nullopt},
    };
    for (const auto& [request, timeout] : cases) {
        SCOPED_TRACE(request.value.index());
        EXPECT_EQ(request.answerTimeout(), timeout);
    }
}

TEST(PrivilegedCodecTests, EqualMessagesHashAlikeAndCasesDiffer) {
    // Equal requests must hash alike or lookups in hashed containers would miss them. Two cases
    // that hold the same text still differ, because the case itself takes part in the comparison.
    const std::hash<PrivilegedRequest> hash;
    EXPECT_EQ(hash(PrivilegedRequest{PrivilegedRequest::InspectPath{"/a"}}),
              hash(PrivilegedRequest{PrivilegedRequest::InspectPath{"/a"}}));
    EXPECT_NE(PrivilegedRequest{PrivilegedRequest::SpotlightStatus{"/"}},
              PrivilegedRequest{PrivilegedRequest::SpotlightIndexSize{"/"}});
}

// What the helper takes from a request is bounded; beyond a bound the request is malformed.
TEST(PrivilegedCodecTests, RequestsBeyondTheBoundsAreMalformed) {
    // The slash plus maxTextBytes letters make a text one byte over the limit.
    const std::string longPath = "/" + std::string(PrivilegedCodec::maxTextBytes, 'a');
    std::string manyPaths = "[";
    // The loop runs up to and including the limit, which gives one path too many. Only the first
    // goes in without a comma, so the list stays valid JSON and its length is what is wrong with
    // it.
    for (std::size_t index = 0; index <= PrivilegedCodec::maxProtectedPaths; ++index) {
        manyPaths += index == 0 ? "\"\\/p\"" : ",\"\\/p\"";
    }
    manyPaths += "]";
    std::string withManyPaths = removalText();
    // Searching from the end hits the protected paths. A search from the front would find the
    // empty exemptions and put the paths there.
    withManyPaths.replace(withManyPaths.rfind("[]"), 2, manyPaths);
    // The text limit holds for the confirmation token as well as for the path: the same overlong
    // string is used in both.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"document", std::string(PrivilegedCodec::maxRequestBytes + 1, ' ')},
        {"path", R"({"inspectPath": {"path": ")" + longPath + R"("}})"},
        {"volume", R"({"spotlightRebuild": {"volume": "\/", "confirmationToken": ")" + longPath + R"("}})"},
        {"protected paths", withManyPaths},
        {"nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"not JSON", "{\"ping\": {"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(PrivilegedCodec::decodeRequest(text), DecodingError);
    }
    // Cut down to exactly maxTextBytes the path is accepted, so the limit itself is still allowed.
    EXPECT_NO_THROW(PrivilegedCodec::decodeRequest(R"({"inspectPath": {"path": ")" +
                                                   longPath.substr(0, PrivilegedCodec::maxTextBytes) + R"("}})"));
}

// Deep nesting within the bound, in a member that is ignored or of the wrong kind, is read and
// let go without recursion: nested brackets must not take the helper's stack.
TEST(PrivilegedCodecTests, DeeplyNestedMembersAreReadWithoutRecursion) {
    constexpr std::size_t depth = 100000;
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    std::string objects;
    // One level costs six bytes, five for the opening part and one for the closing brace. Dividing
    // by six gives 16666 levels and a text of 99997 bytes, about as long as one side of the array
    // text.
    for (std::size_t level = 0; level < depth / 6; ++level) objects += R"({"a":)";
    objects += "0" + std::string(depth / 6, '}');
    for (const std::string& nested : {arrays, objects}) {
        // In a member nobody reads the nesting is passed over and the request comes out as usual.
        // In place of the path it is the wrong kind of value and must end in an ordinary decoding
        // error.
        EXPECT_EQ(PrivilegedCodec::decodeRequest(R"({"inspectPath": {"path": "\/a", "x": )" + nested + "}}"),
                  PrivilegedRequest{PrivilegedRequest::InspectPath{"/a"}});
        EXPECT_THROW(PrivilegedCodec::decodeRequest(R"({"inspectPath": {"path": )" + nested + "}}"), DecodingError);
    }
}

TEST(HelperIdentityTests, RequirementQuotesBothValues) {
    EXPECT_EQ(HelperIdentity::codeSigningRequirement(HelperIdentity::appBundleID, "AB12CD34EF"),
              "anchor apple generic and identifier \"dev.norvale.Quillmoor\" and certificate leaf[subject.OU] = "
              "\"AB12CD34EF\"");
    // An empty value keeps its quotes, so the requirement still has its full form and compares
    // with an empty string.
    EXPECT_EQ(HelperIdentity::codeSigningRequirement("b", ""),
              "anchor apple generic and identifier \"b\" and certificate leaf[subject.OU] = \"\"");
    // The service name and the helper's bundle identifier have to stay the same string, so
    // changing one means changing the other.
    EXPECT_EQ(HelperIdentity::machServiceName, HelperIdentity::helperBundleID);
    EXPECT_EQ(HelperIdentity::authorizationRightDescription(),
              "Tide Well needs administrator access to remove the item you reviewed or to rebuild the Spotlight "
              "index.");
}

}  // namespace
}  // namespace qm
