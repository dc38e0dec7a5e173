/*
 * Turns a help manual's JSON files into one checked HelpCatalog, or throws a LoadError at the
 * first problem, so a caller never gets half a manual. The catalog file is read first: its groups,
 * then its topics, which look up their group among those already read. Each topic's article file
 * follows, and its links are checked against the finished topic list. Each JSON object gets its
 * own reader with a context, such as a path and block number, that says where it sits.
 */
#include "app/help/HelpCatalogLoader.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/help/HelpObjectReader.h"

namespace qm::HelpCatalogLoader {

namespace {

constexpr std::int64_t helpSchemaVersion = 1;

// Always throwing is what lets text() end in this call with no value to return.
[[noreturn]] void failIn(const std::string& context, const std::string& body) {
    throw LoadError(context + ": " + body);
}

// Matches anywhere in the text, so an address in the middle of a sentence counts too.
bool namesAnAddress(const std::string& text) {
    return text.find("http://") != std::string::npos || text.find("https://") != std::string::npos ||
           text.find("mailto:") != std::string::npos;
}

// Narrows a text to a piece of runs. It relies on text() having been called as nested, which never
// yields Runs; a Runs value would make the std::get throw.
std::variant<HelpText::Verbatim, HelpText::Label> piece(const HelpText& read) {
    if (const auto* verbatim = std::get_if<HelpText::Verbatim>(&read.value)) return *verbatim;
    return std::get<HelpText::Label>(read.value);
}

std::string catalogPath(HelpTarget target) { return std::string(helpFolder(target)) + "/catalog.json"; }

void readSchemaVersion(HelpObjectReader& reader) {
    if (reader.integer("schemaVersion") != helpSchemaVersion) reader.fail("schemaVersion is not 1");
}

HelpText titleOf(HelpObjectReader& reader, const LabelKeys& labelKeys) {
    return text(reader.value("title"), labelKeys, reader.context() + " title", false);
}

std::vector<HelpCatalog::Group> readGroups(HelpObjectReader& catalog, const std::string& path,
                                           const LabelKeys& labelKeys) {
    std::vector<HelpCatalog::Group> groups;
    std::size_t number = 0;
    for (const auto& object : catalog.objectList("groups")) {
        // The number goes up before any check, so an error in the first group says "group 1".
        HelpObjectReader reader(object, path + " group " + std::to_string(++number));
        HelpCatalog::Group group;
        group.id = reader.identifier("id");
        if (std::any_of(groups.begin(), groups.end(), [&](const auto& earlier) { return earlier.id == group.id; })) {
            reader.fail("duplicate group id " + group.id);
        }
        group.title = titleOf(reader, labelKeys);
        reader.rejectUnknownFields();
        groups.push_back(std::move(group));
    }
    return groups;
}

std::vector<HelpCatalog::Topic> readTopics(HelpObjectReader& catalog, const std::string& path, HelpTarget target,
                                           const std::vector<HelpCatalog::Group>& groups, const LabelKeys& labelKeys) {
    std::vector<HelpCatalog::Topic> topics;
    std::size_t number = 0;
    for (const auto& object : catalog.objectList("topics")) {
        HelpObjectReader reader(object, path + " topic " + std::to_string(++number));
        HelpCatalog::Topic topic;
        topic.id = reader.identifier("id");
        if (std::any_of(topics.begin(), topics.end(), [&](const auto& earlier) { return earlier.id == topic.id; })) {
            reader.fail("duplicate topic id " + topic.id);
        }
        topic.group = reader.identifier("group");
        // Needs the complete group list, which is why load() reads the groups before the topics.
        if (std::none_of(groups.begin(), groups.end(), [&](const auto& group) { return group.id == topic.group; })) {
            reader.fail("unknown group " + topic.group);
        }
        topic.article = reader.nonEmptyString("article");
        checkArticlePath(topic.article, target, reader.context());
        topic.keywords = reader.stringList("keywords");
        topic.title = titleOf(reader, labelKeys);
        reader.rejectUnknownFields();
        topics.push_back(std::move(topic));
    }
    return topics;
}

HelpBlock readBlock(HelpObjectReader& reader, HelpTarget target, const LabelKeys& labelKeys) {
    const std::string type = reader.nonEmptyString("type");
    // A lambda, so that a text is read just for the types that use it: a contact block never asks
    // for one, and a link may do without.
    const auto blockText = [&] { return text(reader.value("text"), labelKeys, reader.context() + " text", false); };
    HelpBlock block;
    if (type == "heading") {
        block.value = HelpBlock::Heading{blockText()};
    } else if (type == "paragraph") {
        block.value = HelpBlock::Paragraph{blockText()};
    } else if (type == "bullets") {
        block.value = HelpBlock::Bullets{reader.textList("items", labelKeys)};
    } else if (type == "steps") {
        block.value = HelpBlock::Steps{reader.textList("items", labelKeys)};
    } else if (type == "callout") {
        const std::string style = reader.nonEmptyString("style");
        // Checked before the choice below, which would otherwise turn an unknown style into a
        // caution.
        if (style != "note" && style != "caution") reader.fail("unknown callout style");
        block.value =
            HelpBlock::Callout{style == "note" ? HelpCalloutStyle::note : HelpCalloutStyle::caution, blockText()};
    } else if (type == "link") {
        HelpBlock::Link link{reader.identifier("topic"), std::nullopt};
        if (reader.has("text")) link.text = blockText();
        block.value = std::move(link);
    } else if (type == "contact") {
        block.value = HelpBlock::Contact{};
    } else if (type == "privacy") {
        if (target != HelpTarget::appStore) reader.fail("a privacy block outside the App Store manual");
        block.value = HelpBlock::Privacy{};
    } else {
        reader.fail("unknown block type " + type);
    }
    reader.rejectUnknownFields();
    return block;
}

}  // namespace

nlohmann::json readObject(const std::string& relativePath, const HelpFileSource& files) {
    const auto file = files.read(relativePath);
    if (file.status == HelpFileSource::File::Status::missing) throw LoadError(relativePath + " is missing");
    if (file.status == HelpFileSource::File::Status::found) {
        // With exceptions off, broken JSON comes back as a discarded value, which is not an
        // object, so it ends in the same error as a file holding an array.
        auto document = nlohmann::json::parse(file.bytes, nullptr, false);
        if (document.is_object()) return document;
    }
    throw LoadError(relativePath + " is not a JSON object");
}

// Accepts three forms: a string, an object such as {"label": key}, or a list of those two. Each
// element of a list is read by a nested call, and anything else is refused.
HelpText text(const nlohmann::json& value, const LabelKeys& labelKeys, const std::string& context, bool nested) {
    if (value.is_string()) {
        const auto& string = value.get_ref<const std::string&>();
        // A piece may be a lone space, say between two labels, but a whole text must have
        // something to show.
        if (nested ? string.empty() : isBlankHelpString(string)) failIn(context, "empty text");
        if (namesAnAddress(string)) failIn(context, "text names a web or mail address; use a contact or privacy block");
        return HelpText{HelpText::Verbatim{string}};
    }
    // The size check refuses a label object with further members, and contains() must come before
    // the const operator[], which may not be used with an absent key.
    if (value.is_object() && value.size() == 1 && value.contains("label") && value["label"].is_string()) {
        const auto& key = value["label"].get_ref<const std::string&>();
        if (!labelKeys.contains(key)) failIn(context, "unknown label " + key);
        return HelpText{HelpText::Label{key}};
    }
    // Nested calls skip this branch, so a list inside a list fails as not a text and the recursion
    // stops at one level. An empty list fails the same way.
    if (value.is_array() && !nested && !value.empty()) {
        HelpText::Runs runs;
        for (const auto& element : value) runs.pieces.push_back(piece(text(element, labelKeys, context, true)));
        return HelpText{std::move(runs)};
    }
    failIn(context, "not a text");
}

void checkArticlePath(const std::string& path, HelpTarget target, const std::string& context) {
    std::vector<std::string> components;
    // Splits at each slash and keeps empty parts: "a//b.json" gives "a", "" and "b.json", and the
    // empty one is refused below.
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        components.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // At least two components means a folder and a file. Refusing ".." keeps a path that starts in
    // an allowed folder from climbing out of it, which the check of the first component alone
    // would not notice.
    const bool plain = !path.starts_with("/") && path.find('\\') == std::string::npos && components.size() >= 2 &&
                       path.ends_with(".json") &&
                       std::none_of(components.begin(), components.end(), [](const std::string& component) {
                           return component.empty() || component == "." || component == "..";
                       });
    if (!plain) failIn(context, "article path " + path + " is not a plain relative path to a .json file");
    const auto& allowed = allowedArticleFolders(target);
    // The first component alone decides, so subfolders of an allowed folder are accepted.
    if (std::find(allowed.begin(), allowed.end(), components.front()) != allowed.end()) return;
    std::string folders;
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        // Joins the names for the message: three folders read "a, b and c", two read "a and b".
        if (i > 0) folders += i + 1 == allowed.size() ? " and " : ", ";
        folders += allowed[i];
    }
    failIn(context, "article path " + path + " is outside " + folders);
}

// Links are left unchecked here, since one article can't tell which topics exist; load() does
// that.
HelpArticle article(const HelpCatalog::Topic& topic, const HelpFileSource& files, HelpTarget target,
                    const LabelKeys& labelKeys) {
    const auto object = readObject(topic.article, files);
    HelpObjectReader reader(object, topic.article);
    readSchemaVersion(reader);
    HelpArticle result;
    result.topic = reader.nonEmptyString("topic");
    // Catches a catalog entry whose path leads to another topic's article.
    if (result.topic != topic.id) reader.fail("is not the article of topic " + topic.id);
    std::size_t number = 0;
    for (const auto& blockObject : reader.objectList("blocks")) {
        HelpObjectReader blockReader(blockObject, topic.article + " block " + std::to_string(++number));
        result.blocks.push_back(readBlock(blockReader, target, labelKeys));
    }
    reader.rejectUnknownFields();
    if (result.blocks.empty()) reader.fail("has no blocks");
    return result;
}

HelpCatalog load(HelpTarget target, const HelpFileSource& files, const LabelKeys& labelKeys) {
    const std::string path = catalogPath(target);
    const auto object = readObject(path, files);
    HelpObjectReader reader(object, path);
    readSchemaVersion(reader);
    if (reader.nonEmptyString("target") != rawValue(target)) {
        reader.fail("target is not " + std::string(rawValue(target)));
    }
    HelpCatalog catalog;
    catalog.target = target;
    catalog.defaultLanguage = reader.nonEmptyString("defaultLanguage");
    if (catalog.defaultLanguage != "en") reader.fail("defaultLanguage is not en");
    catalog.groups = readGroups(reader, path, labelKeys);
    if (catalog.groups.empty()) reader.fail("no groups");
    catalog.topics = readTopics(reader, path, target, catalog.groups, labelKeys);
    reader.rejectUnknownFields();
    if (catalog.topics.empty()) reader.fail("no topics");
    for (const auto& group : catalog.groups) {
        if (catalog.topicsInGroup(group.id).empty()) reader.fail("group " + group.id + " has no topics");
    }
    // Runs once all topics are known, so an article may link to a topic that comes later in the
    // catalog.
    for (const auto& topic : catalog.topics) {
        auto read = article(topic, files, target, labelKeys);
        for (const auto& block : read.blocks) {
            const auto* link = std::get_if<HelpBlock::Link>(&block.value);
            if (link != nullptr && catalog.topic(link->topic) == nullptr) {
                failIn(topic.article, "link to unknown topic " + link->topic);
            }
        }
        // readTopics() refused duplicate ids, so each article finds its key free.
        catalog.articles.emplace(topic.id, std::move(read));
    }
    return catalog;
}

HelpCatalog load(HelpTarget target, const std::string& resourceFolder, const LabelKeys& labelKeys) {
    return load(target, HelpResourceFolder(resourceFolder), labelKeys);
}

}  // namespace qm::HelpCatalogLoader
