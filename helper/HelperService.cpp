/*
 * Turns the bytes of one request into one response through fixed stages: decode, validate for the
 * connection's uid, ask for authorization where the request needs it, carry out. A stage that
 * refuses ends the request with Rejected, so that answer means the work was never begun; Failed
 * means it was begun and threw. The work itself is chosen by the request's type in carryOut.
 */
#include "helper/HelperService.h"

#include <exception>
#include <utility>

#include "core/model/JsonError.h"
#include "core/privileged/HelperIdentity.h"
#include "core/privileged/HelperInspection.h"
#include "core/privileged/HelperRemoval.h"
#include "core/privileged/HelperReply.h"
#include "core/privileged/PrivilegedCodec.h"

namespace qm {

namespace {

PrivilegedResponse rejected(std::string reason) { return {PrivilegedResponse::Rejected{std::move(reason)}}; }

std::string describing(const std::exception& error) { return HelperReply::text(LocalizedMessage::describing(error)); }

}  // namespace

// The uid and the subject come from the client check of the connection, not from the request, so a
// client cannot name another user in its bytes.
HelperService::HelperService(std::shared_ptr<const Context> context, std::uint32_t connectionUID,
                             AuthorizationSubject subject)
    : context_(std::move(context)), connectionUID_(connectionUID), subject_(subject) {}

PrivilegedResponse HelperService::handle(std::string_view requestBytes, std::string_view authorization) const {
    PrivilegedRequest request;
    try {
        request = PrivilegedCodec::decodeRequest(requestBytes);
    } catch (const std::exception&) {
        // The decoder's own words stay in the helper.
        return rejected(HelperReply::malformedRequest().english);
    }
    // Answered before validation and authorization: a client learns the protocol version without a
    // prompt, and its authorization bytes go unread.
    if (std::holds_alternative<PrivilegedRequest::Ping>(request.value)) {
        return {PrivilegedResponse::Pong{std::string(HelperIdentity::protocolVersion)}};
    }
    HelperRequestValidator::Checked checked;
    try {
        // From here on only `checked.request` is used, so what is authorized and carried out is
        // what validation returned, not the decoded bytes.
        checked = context_->validator.validate(request, connectionUID_);
    } catch (const std::exception& error) {
        return rejected(describing(error));
    }
    if (needsAuthorization(checked.request)) {
        // A value is the reason for the refusal, and none means go on. The prompt is made from the
        // checked request, so the user is asked about the very work that would follow.
        if (auto refusal = authorize(authorization, authorizationPrompt(checked.request))) {
            return rejected(std::move(*refusal));
        }
    }
    try {
        return carryOut(checked);
    } catch (const std::exception& error) {
        return {PrivilegedResponse::Failed{describing(error)}};
    }
}

// Runs only after handle() has validated the request and had it authorized where needed; it checks
// neither again. What the work throws passes through to handle(), which makes it Failed.
PrivilegedResponse HelperService::carryOut(const HelperRequestValidator::Checked& checked) const {
    struct Work {
        const HelperService& service;
        // Validation judged a removal or an inspection by this protection.
        const std::optional<ProtectionEngine>& protection;
        // The inspected item's folder as validation opened it.
        const std::shared_ptr<const FileDescriptor>& itemFolder;
        // The visit must cover every alternative, though handle() answers a ping before it gets
        // here.
        PrivilegedResponse operator()(const PrivilegedRequest::Ping&) const {
            return {PrivilegedResponse::Pong{std::string(HelperIdentity::protocolVersion)}};
        }
        PrivilegedResponse operator()(const PrivilegedRequest::RemovePath& removal) const {
            // Relies on validation having set the protection for a removal, and likewise for an
            // inspection below: dereferencing an empty optional is undefined.
            return HelperRemoval::perform(removal.path, removal.expected, removal.reviewed, *protection);
        }
        PrivilegedResponse operator()(const PrivilegedRequest::InspectPath& inspection) const {
            return HelperInspection::perform(inspection.path, *protection, itemFolder);
        }
        PrivilegedResponse operator()(const PrivilegedRequest::ListRootTrash&) const {
            return service.rootTrashListing();
        }
        PrivilegedResponse operator()(const PrivilegedRequest::SpotlightStatus& status) const {
            return service.spotlightStatus(status.volume);
        }
        PrivilegedResponse operator()(const PrivilegedRequest::SpotlightIndexSize& size) const {
            return service.spotlightIndexSize(size.volume);
        }
        PrivilegedResponse operator()(const PrivilegedRequest::SpotlightRebuild& rebuild) const {
            return service.spotlightRebuild(rebuild.volume);
        }
    };
    // The values are matched to Work's members by position, so both orders must change together.
    // Work holds only references, which is enough because `checked` outlives the visit.
    return std::visit(Work{*this, checked.protection, checked.itemFolder}, checked.request.value);
}

}  // namespace qm
