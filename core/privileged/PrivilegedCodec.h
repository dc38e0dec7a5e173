#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include "core/model/Json.h"
#include "core/model/JsonWriter.h"
#include "core/privileged/PrivilegedRequest.h"

// The one JSON form of the privileged messages, used by the app and the helper alike. Stateless:
// every call makes its own encoder or decoder, so calls may run on any thread at once.
namespace qm::PrivilegedCodec {

// What the helper takes from one request at most: the whole document, each path, volume or token,
// and the number of Always keep paths. A request beyond them is malformed, whatever it holds.
inline constexpr std::size_t maxRequestBytes = 1024 * 1024;
inline constexpr std::size_t maxTextBytes = 4096;
inline constexpr std::size_t maxProtectedPaths = 4096;

// The JSON bytes of a request or a response: the shared encoder's text (pretty, keys sorted, ISO
// 8601 dates), written without building its document. Throws json::EncodingError when a nested
// value has no JSON form.
template <class T>
std::string encode(const T& value) {
    return json::Writer::text(json::Encoder::shared(), value);
}

// The value the JSON bytes hold, read with a fresh ISO 8601 decoder. Throws json::DecodingError.
template <class T>
T decode(std::string_view bytes) {
    auto decoder = json::Decoder::iso8601();
    return decoder.read<T>(bytes);
}

// The helper's reading of request bytes: the bounds above are checked before and after decoding.
// Throws json::DecodingError (data corrupted) for bytes beyond a bound, or the decoder's error.
PrivilegedRequest decodeRequest(std::string_view bytes);

}  // namespace qm::PrivilegedCodec
