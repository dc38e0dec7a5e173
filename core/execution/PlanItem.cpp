#include "core/execution/PlanItem.h"

#include "core/base/Hashing.h"

namespace qm {
namespace {

template <class T>
void put(json::Value& object, const char* key, const T& value, const json::Encoder& encoder) {
    object[key] = json::encode(value, encoder);
}

// Optional fields, in or out of line, are left out when absent.
template <class Optional>
void putPresent(json::Value& object, const char* key, const Optional& value, const json::Encoder& encoder) {
    if (value) object[key] = json::encode(*value, encoder);
}

}  // namespace

json::Value qmJsonEncode(const PlanItem& item, const json::Encoder& encoder) {
    json::Value object = json::Value::object();
    put(object, "id", item.id, encoder);
    put(object, "providerID", item.providerID, encoder);
    put(object, "kind", item.kind, encoder);
    put(object, "name", item.name, encoder);
    put(object, "location", item.location, encoder);
    put(object, "method", item.method, encoder);
    putPresent(object, "identity", item.identity, encoder);
    putPresent(object, "estimatedBytes", item.estimatedBytes, encoder);
    putPresent(object, "duplicate", item.duplicate, encoder);
    put(object, "softRestrictions", item.softRestrictions, encoder);
    put(object, "requiredPermission", item.requiredPermission, encoder);
    putPresent(object, "reviewed", item.reviewed, encoder);
    put(object, "preconditions", item.preconditions, encoder);
    putPresent(object, "owners", item.owners, encoder);
    putPresent(object, "cleanupRule", item.cleanupRule, encoder);
    putPresent(object, "pluginBundle", item.pluginBundle, encoder);
    putPresent(object, "pluginKeepContext", item.pluginKeepContext, encoder);
    return object;
}

PlanItem qmJsonDecode(std::type_identity<PlanItem>, const json::Value& json, json::Decoder& decoder) {
    if (!json.is_object()) json::detail::mismatch(decoder, "a keyed object", json);
    PlanItem item;
    item.id = json::readField<CandidateID>(json, "id", decoder);
    item.providerID = json::readField<ProviderID>(json, "providerID", decoder);
    item.kind = json::readField<CandidateKind>(json, "kind", decoder);
    item.name = json::readField<LocalizedMessage>(json, "name", decoder);
    item.location = json::readField<std::string>(json, "location", decoder);
    item.method = json::readField<DeletionMethod>(json, "method", decoder);
    item.identity = json::readOptionalField<FileIdentity>(json, "identity", decoder);
    item.estimatedBytes = json::readOptionalField<ByteCount>(json, "estimatedBytes", decoder);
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
    return qm::hashValues(item.id, item.providerID, item.kind, item.name, item.location, item.method, item.identity,
                          item.estimatedBytes, item.duplicate, item.softRestrictions, item.requiredPermission,
                          item.reviewed, item.preconditions, item.owners, item.cleanupRule, item.linkedFiles,
                          item.pluginBundle, item.pluginKeepContext);
}
