#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/help/HelpTarget.h"

namespace qm {

// A piece of help text: shown as written, an interface label by key (shown in the reader's
// language), or pieces of those two one after the other.
struct HelpText {
    struct Verbatim {
        std::string text;
        bool operator==(const Verbatim&) const = default;
    };
    struct Label {
        std::string key;
        bool operator==(const Label&) const = default;
    };
    // Each piece is Verbatim or Label, never Runs.
    struct Runs {
        std::vector<std::variant<Verbatim, Label>> pieces;
        bool operator==(const Runs&) const = default;
    };
    std::variant<Verbatim, Label, Runs> value;
    bool operator==(const HelpText&) const = default;
};

enum class HelpCalloutStyle { note, caution };

// One block of an article.
struct HelpBlock {
    struct Heading {
        HelpText text;
        bool operator==(const Heading&) const = default;
    };
    struct Paragraph {
        HelpText text;
        bool operator==(const Paragraph&) const = default;
    };
    struct Bullets {
        std::vector<HelpText> items;  // at least one
        bool operator==(const Bullets&) const = default;
    };
    struct Steps {
        std::vector<HelpText> items;  // at least one
        bool operator==(const Steps&) const = default;
    };
    struct Callout {
        HelpCalloutStyle style;
        HelpText text;
        bool operator==(const Callout&) const = default;
    };
    struct Link {
        std::string topic;
        std::optional<HelpText> text;
        bool operator==(const Link&) const = default;
    };
    struct Contact {
        bool operator==(const Contact&) const = default;
    };
    struct Privacy {
        bool operator==(const Privacy&) const = default;
    };
    std::variant<Heading, Paragraph, Bullets, Steps, Callout, Link, Contact, Privacy> value;
    bool operator==(const HelpBlock&) const = default;
};

struct HelpArticle {
    std::string topic;
    std::vector<HelpBlock> blocks;  // at least one, in file order
    bool operator==(const HelpArticle&) const = default;
};

// A loaded manual: every topic's group exists, every group has a topic, every topic has its
// article, and every link names a topic.
struct HelpCatalog {
    struct Group {
        std::string id;
        HelpText title;
        bool operator==(const Group&) const = default;
    };
    struct Topic {
        std::string id;
        std::string group;
        HelpText title;
        std::string article;  // the article file, relative to the resource folder
        std::vector<std::string> keywords;
        bool operator==(const Topic&) const = default;
    };

    HelpTarget target = HelpTarget::website;
    std::string defaultLanguage = "en";
    std::vector<Group> groups;
    std::vector<Topic> topics;
    std::map<std::string, HelpArticle> articles;  // by topic id

    // The first topic with the id, in catalog order.
    const Topic* topic(const std::string& id) const;
    std::vector<const Topic*> topicsInGroup(const std::string& groupID) const;

    bool operator==(const HelpCatalog&) const = default;
};

}  // namespace qm
