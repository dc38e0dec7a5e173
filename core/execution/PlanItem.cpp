/*
 * Turns a plan item into JSON in two forms, a document and text written straight to a writer, and
 * reads the document back. Both outputs walk the same field list in visitWritten, so they agree on
 * the keys and on what is left out. Reading has its own list, which must be kept in step by hand.
 * linkedFiles is in neither form, yet equality and the hash count it, so an item that had linked
 * files differs from the one read back.
 */
#include "core/execution/PlanItem.h"

#include <array>

#include "core/base/Hashing.h"
#include "core/execution/PlanItemWriting.h"

namespace qm {
namespace {

// The seventeen written fields, one list for both forms: `always` gets those written whatever
// their value, `present` those left out when absent (in or out of line). Listed in the byte order
// of their keys, the order both forms write them in, so the writer finds them sorted.
template <class Always, class Present>
void visitWritten(const PlanItem& item, Always always, Present present) {
    // A new key goes at its sorted place: id comes before identity because it is a prefix of it,
    // and requiredPermission before reviewed because q sorts before v.
    present("cleanupRule", item.cleanupRule);
    present("duplicate", item.duplicate);
    present("estimatedBytes", item.estimatedBytes);
    always("id", item.id);
    present("identity", item.identity);
    always("kind", item.kind);
    always("location", item.location);
    always("method", item.method);
    always("name", item.name);
    present("owners", item.owners);
    present("pluginBundle", item.pluginBundle);
    present("pluginKeepContext", item.pluginKeepContext);
    // Written even when the list is empty, since reading requires the key; owners, by contrast, is
    // left out when absent.
    always("preconditions", item.preconditions);
    always("providerID", item.providerID);
    always("requiredPermission", item.requiredPermission);
    present("reviewed", item.reviewed);
    always("softRestrictions", item.softRestrictions);
}

}  // namespace

json::Value qmJsonEncode(const PlanItem& item, const json::Encoder& encoder) {
    json::Value object = json::Value::object();
    visitWritten(
        item, [&](const char* key, const auto& value) { object[key] = json::encode(value, encoder); },
        [&](const char* key, const auto& value) {
            // std::optional and OutOfLine are tested and dereferenced alike, so one lambda serves
            // both kinds of field.
            if (value) object[key] = json::encode(*value, encoder);
        });
    return object;
}

void qmJsonWrite(json::Writer& writer, const PlanItem& item) {
    // The size must match the number of calls in visitWritten: an eighteenth field there without a
    // larger array here would be written past its end.
    std::array<json::Writer::Member, 17> members;
    std::size_t count = 0;
    visitWritten(
        item, [&](const char* key, const auto& value) { members[count++] = json::Writer::member(key, value); },
        [&](const char* key, const auto& value) { members[count++] = json::Writer::presentMember(key, value); });
    writer.object(members);
}

PlanItem qmJsonDecode(std::type_identity<PlanItem>, const json::Value& json, json::Decoder& decoder) {
    if (!json.is_object()) json::detail::mismatch(decoder, "a keyed object", json);
    PlanItem item;
    // Fields are read by key, so the order here is free, but each name must match the one in
    // visitWritten.
    item.id = json::readField<CandidateID>(json, "id", decoder);
    item.providerID = json::readField<ProviderID>(json, "providerID", decoder);
    item.kind = json::readField<CandidateKind>(json, "kind", decoder);
    item.name = json::readField<LocalizedMessage>(json, "name", decoder);
    item.location = json::readField<std::string>(json, "location", decoder);
    item.method = json::readField<DeletionMethod>(json, "method", decoder);
    item.identity = json::readOptionalField<FileIdentity>(json, "identity", decoder);
    item.estimatedBytes = json::readOptionalField<ByteCount>(json, "estimatedBytes", decoder);
    // Assigning to an OutOfLine field allocates shared storage only when there is a value; an
    // absent one costs a null pointer.
    item.duplicate = json::readOptionalField<DuplicateInfo>(json, "duplicate", decoder);
    item.softRestrictions = json::readField<std::vector<Restriction>>(json, "softRestrictions", decoder);
    item.requiredPermission = json::readField<Permission>(json, "requiredPermission", decoder);
    item.reviewed = json::readOptionalField<ReviewedContent>(json, "reviewed", decoder);
    item.preconditions = json::readField<std::vector<ExecutionPrecondition>>(json, "preconditions", decoder);
    item.owners = json::readOptionalField<std::vector<ProcessOwner>>(json, "owners", decoder);
    item.cleanupRule = json::readOptionalField<CleanupRuleEvidence>(json, "cleanupRule", decoder);
    item.pluginBundle = json::readOptionalField<PluginBundleEvidence>(json, "pluginBundle", decoder);
    item.pluginKeepContext = json::readOptionalField<std::string>(json, "pluginKeepContext", decoder);
    return item;
}

}  // namespace qm

// Hashes every stored field, linkedFiles included, as equality compares them.
std::size_t std::hash<qm::PlanItem>::operator()(const qm::PlanItem& item) const {
    // A field added to PlanItem joins the defaulted equality by itself but has to be added here by
    // hand. If it is left out, equal items still hash alike, but items that differ only in that
    // field collide.
    return qm::hashValues(item.id, item.providerID, item.kind, item.name, item.location, item.method, item.identity,
                          item.estimatedBytes, item.duplicate, item.softRestrictions, item.requiredPermission,
                          item.reviewed, item.preconditions, item.owners, item.cleanupRule, item.linkedFiles,
                          item.pluginBundle, item.pluginKeepContext);
}
