// The help manual's strict loader over arbitrary files: the input up to its first NUL byte is the
// catalog, the rest is what every article path reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/help/HelpCatalogLoader.h"
#include "app/help/HelpLabelTable.h"

namespace {

class FuzzedHelpFiles final : public qm::HelpFileSource {
public:
    FuzzedHelpFiles(std::string catalog, std::string article)
        : catalog_(std::move(catalog)), article_(std::move(article)) {}
    File read(const std::string& relativePath) const override {
        return {File::Status::found, relativePath == "HelpWebsite/catalog.json" ? catalog_ : article_};
    }

private:
    std::string catalog_;
    std::string article_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const FuzzedHelpFiles files(input.substr(0, split), split == std::string::npos ? "" : input.substr(split + 1));
    static const auto labelKeys = qm::helpLabelKeys();
    try {
        qm::HelpCatalogLoader::load(qm::HelpTarget::website, files, labelKeys);
    } catch (const qm::HelpCatalogLoader::LoadError&) {
    }
    return 0;
}
