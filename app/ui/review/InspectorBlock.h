#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/model/ShownClass.h"
#include "core/model/Confidence.h"

namespace qm {

// How a line of the inspector is drawn: its font and colour.
enum class InspectorTone {
    body,              // body font, primary ink
    bodySecondary,     // body font, secondary ink
    bodyWarning,       // body font, warning colour
    caption,           // caption font, primary ink
    captionSecondary,  // caption font, secondary ink
    captionMuted,      // caption font, muted colour
    captionWarning,    // caption font, warning colour
    captionSuccess,    // caption font, success colour
    captionDanger,     // caption font, failure colour
    path,              // 11 px monospaced, primary ink, one line cut in the middle
};

// One rendered line, with the symbol drawn before it (none when empty) and the most lines it may
// take (0: as many as it needs).
struct InspectorLine {
    std::string text;
    InspectorTone tone = InspectorTone::body;
    std::string symbol{};
    int maxLines = 0;

    bool operator==(const InspectorLine&) const = default;
};

// A key and its value, both rendered.
struct InspectorKeyValue {
    std::string key;
    std::string value;

    bool operator==(const InspectorKeyValue&) const = default;
};

// One evidence line: its title, the detail under it and the confidence tag beside it.
struct InspectorEvidence {
    std::string title;
    std::optional<std::string> detail;
    Confidence confidence = Confidence::low;
    std::string confidenceText;

    bool operator==(const InspectorEvidence&) const = default;
};

// One block of the inspector's column, as values: the pane draws each kind and compares blocks
// to lay out again only those that changed.
struct InspectorBlock {
    // The item's or the source's name with its source's symbol.
    struct Header {
        std::string name;
        std::string symbol;
        bool operator==(const Header&) const = default;
    };
    // Where the item lies: the shortened path shown and the full one in its tooltip.
    struct Location {
        std::string shown;
        std::string full;
        std::string showInFinder;
        bool operator==(const Location&) const = default;
    };
    // Key/value rows; the class badge goes in as the second row when there is one.
    struct Rows {
        std::vector<InspectorKeyValue> rows;
        std::optional<std::string> classKey{};
        std::optional<ShownClass> shownClass{};
        bool operator==(const Rows&) const = default;
    };
    struct Divider {
        bool operator==(const Divider&) const = default;
    };
    // A heading (none for a plain run of lines) over lines or evidence rows.
    struct Section {
        std::optional<std::string> heading;
        std::vector<InspectorLine> lines{};
        std::vector<InspectorEvidence> evidence{};
        bool operator==(const Section&) const = default;
    };
    // An archive copy beside the file that stays.
    struct Duplicate {
        std::string title;
        bool verified = false;  // no metadata differs
        std::string status;
        std::string archiveHead, survivorHead;
        std::string sizeLabel, archiveSize, survivorSize;
        std::string hashLabel, archiveHash, survivorHash;
        std::string metadataLabel, archiveMetadata, survivorMetadata;
        std::string locationLabel, archiveLocation, survivorLocation;
        std::string footnote;
        bool operator==(const Duplicate&) const = default;
    };

    std::variant<Header, Location, Rows, Divider, Section, Duplicate> value;

    bool operator==(const InspectorBlock&) const = default;
};

}  // namespace qm
