#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qm {

class PropertyListDictionary;

// The app's bundle folder (Quillmoor.app/Contents): where its resources lie and what its
// Info.plist says. Copies share the parsed property list.
class MainBundle {
public:
    // The bundle holding the running executable (Contents/MacOS/<program>), found from
    // /proc/self/exe; none when the program runs outside a bundle or its Info.plist is unreadable.
    static std::optional<MainBundle> main();
    // The bundle whose Contents folder is `contentsPath`; none when its Info.plist is unreadable.
    static std::optional<MainBundle> at(const std::string& contentsPath);

    const std::string& contentsPath() const { return contentsPath_; }
    std::string resourcesPath() const { return contentsPath_ + "/Resources"; }
    // A text value of Info.plist; none when the key is missing or holds no text.
    std::optional<std::string> infoText(const char* key) const;
    std::string identifier() const;
    std::string shortVersion() const;

private:
    MainBundle(std::string contentsPath, std::shared_ptr<const PropertyListDictionary> info)
        : contentsPath_(std::move(contentsPath)), info_(std::move(info)) {}
    std::string contentsPath_;
    std::shared_ptr<const PropertyListDictionary> info_;
};

}  // namespace qm
