/*
 * Performs one blocking GET per fetch on a libcurl handle of its own, so concurrent fetches share
 * only the unchanging endpoint settings. Callbacks judge the response while it arrives: the header
 * callback checks status and announced length, the body callback the real length, and the progress
 * callback the stop token. A callback that refuses notes its reason in the transfer and makes
 * libcurl abort; fetch then turns that reason, or libcurl's own result, into one exception.
 */
#include "app/brake/CleanupBrakeHTTP.h"

#include <memory>
#include <stdexcept>

#include <curl/curl.h>

#include "app/brake/BrakeUrl.h"
#include "app/brake/CleanupBrakeFetchError.h"

namespace qm {

namespace {

using BrakeFetchKind = CleanupBrakeFetchError::Kind;

// One transfer's buffer and the first refusal of its own checks.
struct BrakeTransfer {
    std::string body;
    std::stop_token stop;
    // Set by the callback that aborts, because libcurl's result code alone would not tell which
    // check failed.
    std::optional<BrakeFetchKind> refusal;
    CURL* handle = nullptr;
};

// At the end of each response head: only a 200 goes on, and only with an announced length that
// fits. Informational heads (1xx) are followed by the real one.
std::size_t brakeHeaderLine(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<BrakeTransfer*>(context);
    const std::string_view line(data, size * count);
    // libcurl passes the head line by line, and the blank line marks its end; the status and
    // length are complete only then.
    if (line != "\r\n" && line != "\n") return size * count;
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200) return size * count;
    if (status != 200) {
        transfer.refusal = BrakeFetchKind::badServerResponse;
        // Returning fewer bytes than were handed over makes libcurl abort the transfer.
        return 0;
    }
    // Stays -1 when the server announces no length. Such a response goes on, and brakeBodyBytes
    // limits it as it arrives.
    curl_off_t announced = -1;
    curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > static_cast<curl_off_t>(CleanupBrakeHTTP::maxBodyBytes)) {
        transfer.refusal = BrakeFetchKind::dataLengthExceedsMaximum;
        return 0;
    }
    return size * count;
}

std::size_t brakeBodyBytes(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<BrakeTransfer*>(context);
    const std::size_t length = size * count;
    // The stored size never exceeds the maximum, so the subtraction cannot wrap. With 131,000
    // bytes held, 72 more fit and a piece of 73 is refused.
    if (length > CleanupBrakeHTTP::maxBodyBytes - transfer.body.size()) {
        transfer.refusal = BrakeFetchKind::dataLengthExceedsMaximum;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.body.append(data, length);
    return length;
}

int brakeProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero result makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which fetch
    // reports as cancelled.
    return static_cast<BrakeTransfer*>(context)->stop.stop_requested() ? 1 : 0;
}

void initialiseCurlOnce() {
    // The static runs the global set-up once even when several threads arrive together. A failure
    // is remembered and thrown for each later caller too.
    static const CURLcode status = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (status != CURLE_OK) throw std::runtime_error("libcurl could not be initialised.");
}

}  // namespace

CleanupBrakeHTTP::CleanupBrakeHTTP(std::string endpoint, std::optional<TestTrustAnchor> testTrustAnchor)
    : endpoint_(std::move(endpoint)), testTrustAnchor_(std::move(testTrustAnchor)) {
    // Must come before the first use of libcurl, which is the parse below.
    initialiseCurlOnce();
    const auto url = BrakeUrl::parse(endpoint_);
    if (!url) throw std::invalid_argument("The cleanup status URL does not parse.");
    scheme_ = url->part(CURLUPART_SCHEME).value_or("");
    if (scheme_ != "https" && scheme_ != "http") throw std::invalid_argument("The cleanup status URL is not HTTP.");
    if (url->part(CURLUPART_USER) || url->part(CURLUPART_PASSWORD)) {
        throw std::invalid_argument("The cleanup status URL carries user information.");
    }
}

std::string CleanupBrakeHTTP::fetch(std::stop_token stop) const {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle) throw CleanupBrakeFetchError(BrakeFetchKind::transfer, "libcurl made no handle.");
    // "Accept:" removes the header libcurl adds by itself: the request carries only its
    // User-Agent (and the Host every request needs).
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Accept:"),
                                                                              curl_slist_free_all);
    // The callbacks hold a plain pointer to this local; it stays valid because curl_easy_perform
    // returns only when the transfer is over.
    BrakeTransfer transfer{.body = {}, .stop = std::move(stop), .refusal = {}, .handle = handle.get()};
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, endpoint_.c_str());
    // Limits the transfer to the endpoint's own scheme.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme_.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // A redirect is thus an ordinary answer with a status other than 200, and the header callback
    // refuses it.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 0L);
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // Keeps libcurl from using signals for time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // This limit covers the whole transfer, connecting included.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "TideWell");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, brakeHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, brakeBodyBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line a stop request would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, brakeProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    if (testTrustAnchor_) {
        curl_blob anchor{.data = const_cast<char*>(testTrustAnchor_->pem.data()),
                         .len = testTrustAnchor_->pem.size(),
                         .flags = CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &anchor);
        // Clears the default certificate directory, so that the given anchor is the only source of
        // trust.
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);

    const CURLcode result = curl_easy_perform(curl);
    // The noted refusals come before the result code, since an abort by a callback also shows up
    // there as a general write error.
    if (transfer.refusal == BrakeFetchKind::badServerResponse) {
        throw CleanupBrakeFetchError(BrakeFetchKind::badServerResponse, "The server did not answer with status 200.");
    }
    if (transfer.refusal == BrakeFetchKind::dataLengthExceedsMaximum) {
        throw CleanupBrakeFetchError(BrakeFetchKind::dataLengthExceedsMaximum, bodyTooLongMessage());
    }
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        throw CleanupBrakeFetchError(BrakeFetchKind::cancelled, "The fetch was cancelled.");
    }
    if (result != CURLE_OK) {
        // The buffer holds the more detailed text but may be left empty; the general text for the
        // code then takes its place.
        throw CleanupBrakeFetchError(BrakeFetchKind::transfer,
                                     std::string(message[0] != '\0' ? message : curl_easy_strerror(result)));
    }
    // A successful transfer says nothing about the HTTP status by itself, so the final status is
    // checked before the body is handed out.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        throw CleanupBrakeFetchError(BrakeFetchKind::badServerResponse, "The server did not answer with status 200.");
    }
    // The body is a member of a local, which a plain return would copy.
    return std::move(transfer.body);
}

}  // namespace qm
