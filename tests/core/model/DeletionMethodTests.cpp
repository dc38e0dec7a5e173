/*
 * Checks how a DeletionMethod presents itself and how it travels as JSON. One table pairs each
 * alternative of its variant with the expected title, immediacy flag and compact text, and a loop
 * runs the same checks on every row, writing with compactJson and reading back with readJson. Two
 * smaller tests cover what the table can't show: that a payload leaves the title unchanged, and
 * how the reader treats unexpected keys and shapes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/DeletionMethod.h"
#include "tests/core/model/JsonRoundTrip.h"

namespace qm {
namespace {

using testing::compactJson;
using testing::readJson;

TEST(DeletionMethod, HasItsTitleFormAndWhetherItRemovesAtOnce) {
    struct Row {
        DeletionMethod method;
        std::string key;
        std::string english;
        bool removesImmediately;
        std::string json;
    };
    // The rows must stand in the order of the variant's alternatives, because the loop compares
    // each position with value.index(). The payload key depends on the case: a volume goes under
    // "name", a simulator device under "udid", the other payloads under "id".
    const std::vector<Row> rows{
        {{DeletionMethod::MoveToTrash{}}, "moveToTrash", "Move to Trash", false, R"({"moveToTrash":{}})"},
        {{DeletionMethod::PermanentDelete{}},
         "permanentDelete",
         "Delete permanently",
         true,
         R"({"permanentDelete":{}})"},
        {{DeletionMethod::PrivilegedDelete{}},
         "privilegedDelete",
         "Delete permanently (administrator)",
         true,
         R"({"privilegedDelete":{}})"},
        {{DeletionMethod::DockerRemoveContainer{"c1"}},
         "dockerRemoveContainer",
         "Remove container",
         true,
         R"({"dockerRemoveContainer":{"id":"c1"}})"},
        {{DeletionMethod::DockerRemoveImage{"i1"}},
         "dockerRemoveImage",
         "Remove image",
         true,
         R"({"dockerRemoveImage":{"id":"i1"}})"},
        {{DeletionMethod::DockerRemoveVolume{"v1"}},
         "dockerRemoveVolume",
         "Remove volume",
         true,
         R"({"dockerRemoveVolume":{"name":"v1"}})"},
        {{DeletionMethod::DockerRemoveBuildCache{"b1"}},
         "dockerRemoveBuildCache",
         "Remove build cache record",
         true,
         R"({"dockerRemoveBuildCache":{"id":"b1"}})"},
        {{DeletionMethod::SimulatorDelete{"U1"}},
         "simulatorDelete",
         "Delete simulator device",
         true,
         R"({"simulatorDelete":{"udid":"U1"}})"},
        {{DeletionMethod::SimulatorRuntimeDelete{"r1"}},
         "simulatorRuntimeDelete",
         "Delete simulator runtime",
         true,
         R"({"simulatorRuntimeDelete":{"id":"r1"}})"},
        {{DeletionMethod::EmptyTrash{}}, "emptyTrash", "Empty Trash", true, R"({"emptyTrash":{}})"},
    };
    // An alternative added without a row stops the test here; the loop alone would only walk the
    // rows that exist. With the index check below, this gives exactly one row per alternative,
    // indexes 0 to 9.
    ASSERT_EQ(rows.size(), std::variant_size_v<decltype(DeletionMethod::value)>);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        EXPECT_EQ(row.method.value.index(), index) << "rows in case order";
        EXPECT_EQ(row.method.title(), LocalizedMessage("core.model.deletionMethod." + row.key, row.english, {}));
        EXPECT_EQ(row.method.removesImmediately(), row.removesImmediately) << row.key;
        EXPECT_EQ(compactJson(row.method), row.json);
        EXPECT_EQ(readJson<DeletionMethod>(row.json), row.method);
    }
}

TEST(DeletionMethod, TheIdentifierIsNotPartOfTheTitle) {
    const DeletionMethod first{DeletionMethod::DockerRemoveImage{"a"}};
    const DeletionMethod second{DeletionMethod::DockerRemoveImage{"b"}};
    EXPECT_NE(first, second);
    EXPECT_EQ(first.title(), second.title());
}

TEST(DeletionMethod, ReadingIgnoresKeysTheCaseDoesNotHave) {
    EXPECT_EQ(readJson<DeletionMethod>(R"({"moveToTrash": {"id": "x"}})"),
              (DeletionMethod{DeletionMethod::MoveToTrash{}}));
    // Two known case keys leave the choice open, and an array can't stand for the payload object,
    // so both reads throw. Which exception it is stays unchecked.
    EXPECT_ANY_THROW(readJson<DeletionMethod>(R"({"moveToTrash": {}, "emptyTrash": {}})"));
    EXPECT_ANY_THROW(readJson<DeletionMethod>(R"({"moveToTrash": []})"));
}

}  // namespace
}  // namespace qm
