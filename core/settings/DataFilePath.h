#pragma once

#include <string>
#include <string_view>

namespace qm {

// The folder and the name of a data file's path: "/a/b.json" gives "/a" and "b.json", "/b.json"
// gives "/" and "b.json", a bare name gives "." and itself.
struct DataFilePath {
    std::string folder;
    std::string name;

    static DataFilePath split(std::string_view path);
};

}  // namespace qm
