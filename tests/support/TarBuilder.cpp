/*
 * Builds tar archives in memory, block by block, and compresses byte strings into gzip, raw
 * deflate or xz data. The builder's methods append to one buffer and return the builder, so
 * entries land in the order of the calls. Files, directories, long names and pax records all pass
 * through header(), which lays out the 512-byte block and computes its checksum. Declared sizes,
 * checksums and gzip flags can be set apart from the real data, which allows malformed input as
 * well as valid input.
 */
#include "support/TarBuilder.h"

#include <lzma.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace qm::testing {

namespace {

// Overwrites as many bytes as it inserts, so the block stays 512 bytes long; text longer than the
// field is cut.
void putText(std::string& block, std::size_t offset, const std::string& text, std::size_t width) {
    block.replace(offset, std::min(text.size(), width), text.substr(0, width));
}

// The digit count is a minimum. A size of 8 GiB needs 12 octal digits instead of 11 and then fills
// its field with no NUL after it.
std::string octal(std::uint64_t value, std::size_t digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*llo", static_cast<int>(digits), static_cast<unsigned long long>(value));
    return buffer;
}

// The outer remainder keeps data that already ends on a block boundary, or is empty, from gaining
// a full block: 700 bytes gain 324, 512 gain none.
std::string padded(const std::string& data) {
    std::string result = data;
    result.append((512 - data.size() % 512) % 512, '\0');
    return result;
}

}  // namespace

TarBuilder& TarBuilder::header(const Header& header, const std::string& data) {
    std::string block(512, '\0');
    putText(block, 0, header.name, 100);
    putText(block, 100, octal(0644, 7), 8);
    putText(block, 108, octal(header.uid, 7), 8);
    putText(block, 116, octal(0, 7), 8);
    // The size comes from the header, not from the data, so the two may disagree; a raw field
    // replaces the octal text altogether.
    putText(block, 124, header.rawSizeField.value_or(octal(header.size, 11)), 12);
    putText(block, 136, octal(header.mtime, 11), 12);
    block[156] = header.type;
    switch (header.magic) {
        case Magic::posix:
            // The explicit length keeps the NUL, which a plain literal would lose.
            block.replace(257, 6, std::string("ustar\0", 6));
            block.replace(263, 2, "00");
            break;
        case Magic::gnu:
            // These eight bytes fill both the magic and the version field.
            block.replace(257, 8, std::string("ustar  \0", 8));
            break;
        case Magic::none:
            break;
    }
    putText(block, 345, header.prefix, 155);
    // The checksum is defined with its own field read as spaces, so this must follow all the other
    // fields and precede the sum.
    block.replace(148, 8, "        ");
    long sum = 0;
    for (char byte : block) {
        // The two sums differ only for bytes from 0x80 up: 0xC3 adds 195 unsigned but -61 signed.
        sum += header.signedChecksum ? static_cast<long>(static_cast<signed char>(byte))
                                     : static_cast<long>(static_cast<unsigned char>(byte));
    }
    sum += header.checksumError;
    // Six digits, a NUL and a space fill the eight bytes exactly.
    putText(block, 148, octal(static_cast<std::uint64_t>(sum), 6) + std::string("\0 ", 2), 8);
    bytes_ += block;
    bytes_ += padded(data);
    return *this;
}

TarBuilder& TarBuilder::file(const std::string& name, const std::string& content) {
    return header({.name = name, .type = '0', .size = content.size()}, content);
}

TarBuilder& TarBuilder::directory(const std::string& name) { return header({.name = name, .type = '5'}); }

// The closing NUL is part of the body and so is counted in the entry's size.
TarBuilder& TarBuilder::longName(const std::string& name) { return metadata('L', name + std::string(1, '\0')); }

TarBuilder& TarBuilder::pax(const std::vector<std::pair<std::string, std::string>>& records, bool global) {
    std::string body;
    for (const auto& [key, value] : records) {
        body += paxRecord(key, value);
    }
    return metadata(global ? 'g' : 'x', body);
}

TarBuilder& TarBuilder::metadata(char type, const std::string& body) {
    return header({.name = "././@LongLink", .type = type, .size = body.size()}, body);
}

// No padding is added, so a length that is no multiple of 512 shifts later headers off the block
// boundary.
TarBuilder& TarBuilder::raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

TarBuilder& TarBuilder::endMarker() {
    bytes_.append(1024, '\0');
    return *this;
}

std::string TarBuilder::paxRecord(const std::string& key, const std::string& value) {
    const std::string body = " " + key + "=" + value + "\n";
    // The length at the front counts its own digits, so it is raised until it agrees with itself.
    // For path=ab the body has 9 bytes: 10 fails, since two digits make 11, and 11 fits.
    std::size_t length = body.size() + 1;
    while (std::to_string(length).size() + body.size() != length) {
        ++length;
    }
    return std::to_string(length) + body;
}

namespace {

// Compresses in a single deflate call, so the output buffer must hold the whole result. Negative
// window bits give raw deflate data with no zlib header or trailer.
std::string deflateWith(const std::string& data, int windowBits, int flush) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound does not cover the extra bytes a sync flush can add, hence the spare room.
    std::string output(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, flush);
    // When finishing, Z_OK would mean that output is still pending; a sync flush leaves the stream
    // open, so there Z_OK is success.
    const bool ok = flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK;
    output.resize(stream.total_out);
    // Ending the stream before the check frees its memory on the failing path too.
    deflateEnd(&stream);
    if (!ok) {
        throw std::runtime_error("deflate failed");
    }
    return output;
}

void putLittleEndian32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

std::string gzipHeader(const GzipHeaderOptions& options) {
    // Starting from the extra flags lets a flag be set without the field it announces.
    std::uint8_t flags = options.extraFlags;
    if (options.headerCrc) flags |= 0x02;
    if (options.extra) flags |= 0x04;
    if (options.name) flags |= 0x08;
    if (options.comment) flags |= 0x10;
    std::string header{'\x1f', '\x8b', static_cast<char>(options.method), static_cast<char>(flags), 0, 0, 0, 0, 0, 3};
    if (options.extra) {
        // The length takes two bytes, low byte first: 300 is written as 0x2C 0x01.
        header.push_back(static_cast<char>(options.extra->size() & 0xff));
        header.push_back(static_cast<char>(options.extra->size() >> 8));
        header += *options.extra;
    }
    if (options.name) {
        header += *options.name;
        if (!options.nameUnterminated) header.push_back('\0');
    }
    if (options.comment) {
        header += *options.comment;
        header.push_back('\0');
    }
    if (options.headerCrc) {
        // The header checksum is the low 16 bits of the CRC-32 of everything before it, so it has
        // to be added last.
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
        header.push_back(static_cast<char>(crc & 0xff));
        header.push_back(static_cast<char>((crc >> 8) & 0xff));
    }
    return header;
}

}  // namespace

std::string gzipMember(const std::string& data, const GzipHeaderOptions& options) {
    std::string member = gzipHeader(options) + deflateWith(data, -MAX_WBITS, Z_FINISH);
    // The trailer describes the uncompressed data: its CRC-32, then its length modulo 2^32.
    putLittleEndian32(member, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                               static_cast<uInt>(data.size()))));
    putLittleEndian32(member, static_cast<std::uint32_t>(data.size()));
    return member;
}

// A sync flush ends on a byte boundary without a final block, so a decoder still expects more
// data.
std::string deflateFlushed(const std::string& data) { return deflateWith(data, -MAX_WBITS, Z_SYNC_FLUSH); }

// Adds no trailer; a complete member needs the CRC and length to be in the data passed in.
std::string gzipWrapped(const std::string& deflateData) { return gzipHeader({}) + deflateData; }

std::string xzStream(const std::string& data) {
    // The bound is the worst case for a one-call encoding; the string is cut to the written length
    // afterwards.
    std::string output(lzma_stream_buffer_bound(data.size()), '\0');
    std::size_t written = 0;
    if (lzma_easy_buffer_encode(1, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
                                data.size(), reinterpret_cast<std::uint8_t*>(output.data()), &written,
                                output.size()) != LZMA_OK) {
        throw std::runtime_error("xz encoding failed");
    }
    output.resize(written);
    return output;
}

}  // namespace qm::testing
