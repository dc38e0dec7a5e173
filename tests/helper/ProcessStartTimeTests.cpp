#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "helper/ProcessStartTime.h"

namespace qm {
namespace {

// Field 22 of the stat line, counted the plain way (this process's name holds no blank).
TEST(ProcessStartTimeTests, IsTheStartTimeFieldOfTheStatLine) {
    std::ifstream file("/proc/self/stat");
    std::string line;
    std::getline(file, line);
    std::istringstream words(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    ASSERT_GT(fields.size(), 22u);
    EXPECT_EQ(processStartTime(::getpid()), std::stoull(fields[21]));
    EXPECT_EQ(processStartTime(0x3fffffff), std::nullopt);
}

}  // namespace
}  // namespace qm
