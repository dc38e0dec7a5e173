#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::testing {

// Builds tar archives byte by byte for the listing tests, so each test shows exactly the
// headers it needs, damaged ones included.
class TarBuilder {
public:
    enum class Magic { posix, gnu, none };

    struct Header {
        std::string name{};
        char type = '0';
        std::uint64_t size = 0;
        std::string prefix{};
        Magic magic = Magic::posix;
        // Fields that do not change a listing; tests vary them to show that.
        std::uint64_t mtime = 0;
        std::uint32_t uid = 0;
        // The raw 12 bytes of the size field in place of the octal form of `size`.
        std::optional<std::string> rawSizeField{};
        bool signedChecksum = false;
        // Added to the correct checksum, to damage it.
        int checksumError = 0;
    };

    // One header block, followed by `data` padded to 512 bytes (no data is written when empty,
    // whatever the header's size says).
    TarBuilder& header(const Header& header, const std::string& data = {});
    TarBuilder& file(const std::string& name, const std::string& content);
    TarBuilder& directory(const std::string& name);
    // A GNU long name record ("L") for the next entry.
    TarBuilder& longName(const std::string& name);
    // A pax header ("x", or "g" when global) made of well-formed records.
    TarBuilder& pax(const std::vector<std::pair<std::string, std::string>>& records, bool global = false);
    // A metadata record of the given type holding exactly `body`.
    TarBuilder& metadata(char type, const std::string& body);
    TarBuilder& raw(const std::string& bytes);
    // The standard end marker: two zero blocks.
    TarBuilder& endMarker();

    const std::string& bytes() const { return bytes_; }

    // One pax record with its correct length prefix.
    static std::string paxRecord(const std::string& key, const std::string& value);

private:
    std::string bytes_;
};

struct GzipHeaderOptions {
    std::uint8_t method = 8;
    std::uint8_t extraFlags = 0;  // ORed into the flag byte as written, to set reserved bits
    std::optional<std::string> extra;
    std::optional<std::string> name;  // written with its zero byte unless `nameUnterminated`
    bool nameUnterminated = false;
    std::optional<std::string> comment;
    bool headerCrc = false;
};

// A gzip member holding `data`.
std::string gzipMember(const std::string& data, const GzipHeaderOptions& options = {});
// Raw DEFLATE data of `data`, ended by a sync flush rather than a final block, so that more
// blocks (or damage) can follow it.
std::string deflateFlushed(const std::string& data);
// A gzip header followed by raw DEFLATE bytes as given, without a trailer.
std::string gzipWrapped(const std::string& deflateData);
// An xz stream holding `data`.
std::string xzStream(const std::string& data);

}  // namespace qm::testing
