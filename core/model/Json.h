#pragma once

// The one JSON form of every record the system saves or sends.
//
// A type declares its form in a line or two beside its definition, and the codec does the rest:
//   QM_JSON_RECORD(Exclusion, id, path, note, createdAt);        // object, keys = field names
//   QM_JSON_CASE(RunningProcess, "runningProcess", name, pid, action);  // one case of a keyed enum
//   QM_JSON_CASE_UNLABELLED(Dependency, "dependency", text);     // values under "_0", "_1"...
//   QM_JSON_ENUM(ItemClass, recreatable, reviewFirst, protected_);  // raw strings = case names
//   QM_JSON_INTEGER_ENUM(Priority, reviewFirst, checkDependencies, keepByDefault);
//   QM_JSON_WRAPPER(ProviderID, rawValue);                       // written as the member alone
// A std::variant of case types is a keyed enumeration: one object with exactly one key, the case
// name. A trailing "_" of a C++ name (class_, protected_) is not part of its key or raw value.
// Anything else writes its own qmJsonEncode / qmJsonDecode pair, found by argument lookup.

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/InternedText.h"
#include "core/base/OptionalSeconds.h"
#include "core/base/OutOfLine.h"
#include "core/base/SharedText.h"
#include "core/base/SharedVector.h"
#include "core/base/Timestamp.h"
#include "core/catalog/LocalizedMessage.h"
#include "core/model/JsonError.h"
#include "core/model/Uuid.h"

namespace qm::json {

using Value = nlohmann::json;

// How points in time are written: ISO 8601 text in UTC with whole seconds, or the platform's
// default, a number of seconds since 2001-01-01 00:00:00 UTC.
enum class DateForm { iso8601, secondsSince2001 };

// The constructor is private, so only the three combinations below can be made. No setting sorts
// the keys: nlohmann::json keeps its objects in a std::map by default, and that gives the order.
class Encoder {
public:
    // Pretty-printed, keys sorted, ISO 8601 dates: settings, lists, messages, reports, journal.
    static Encoder shared() { return Encoder(true, DateForm::iso8601); }
    // Compact, keys sorted, ISO 8601 dates: the bytes a plan's digest is taken over.
    static Encoder planDigest() { return Encoder(false, DateForm::iso8601); }
    // Compact, dates as seconds since 2001.
    static Encoder plain() { return Encoder(false, DateForm::secondsSince2001); }

    DateForm dates() const { return dates_; }
    bool pretty() const { return pretty_; }

    // The JSON text of a value; every "/" is written as "\/". Throws EncodingError.
    template <class T>
    std::string text(const T& value) const;
    // Kept out of the template so that one function serves every type. Text that is not valid
    // UTF-8 is refused here, as an EncodingError, and not while the tree is built.
    std::string serialize(const Value& value) const;

private:
    Encoder(bool pretty, DateForm dates) : pretty_(pretty), dates_(dates) {}
    bool pretty_;
    DateForm dates_;
};

// Reading changes the path, so one decoder serves one read at a time. It can be used again
// afterwards, also after a failed read.
class Decoder {
public:
    static Decoder iso8601() { return Decoder(DateForm::iso8601); }
    static Decoder plain() { return Decoder(DateForm::secondsSince2001); }

    DateForm dates() const { return dates_; }

    // Reads a value from JSON text. Throws DecodingError; nothing is built on failure.
    template <class T>
    T read(std::string_view text);

    // Throws with the path as it stands at the call, so a caller enters the scope of a value
    // before checking it. Being noreturn, it lets functions such as decodeInteger() end with this
    // call and no return value.
    [[noreturn]] void fail(DecodingError::Kind kind, std::string description) const;

    // The coding path grows while a nested value is read and shrinks when the scope ends.
    class Scope {
    public:
        // Pushes one component, and the destructor pops it, also when an exception unwinds through
        // nested values.
        explicit Scope(Decoder& decoder, std::string component);
        ~Scope();
        // A copy would pop the path a second time.
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Decoder& decoder_;
    };
    // The scope is built directly in the caller's variable, which is why it can be returned
    // without a copy or move constructor. Keep the result in a named variable: a discarded one
    // would pop its component at once.
    Scope enter(std::string component) { return Scope(*this, std::move(component)); }

private:
    explicit Decoder(DateForm dates) : dates_(dates) {}
    DateForm dates_;
    // From the root to the value being read, such as a field's key followed by "Index 2" for the
    // third element of its array.
    std::vector<std::string> path_;
};

// The decoder is needed only to report a failure. read() clears the path first, so invalid JSON is
// reported at the root.
Value parse(std::string_view text, const Decoder& decoder);

// --- declarations used by the macros -------------------------------------------------------

template <class T, class M>
struct Field {
    using value_type = M;
    // A view, not a copy. The macros give it part of a string literal, which lives as long as the
    // program; readField() gives it the caller's text, used only during the call.
    std::string_view key;
    M T::*member;

    const M& read(const T& owner) const { return owner.*member; }
    void write(T& owner, M value) const { owner.*member = std::move(value); }
};

// A field that a record keeps elsewhere than in a member of its own, read and written through
// functions; it reads and writes as a member field does.
template <class T, class M>
struct AccessorField {
    using value_type = M;
    std::string_view key;
    // Plain function pointers, so only functions or lambdas without captures fit, and the field
    // carries no state besides its key.
    const M& (*get)(const T& owner);
    void (*set)(T& owner, M value);

    const M& read(const T& owner) const { return get(owner); }
    void write(T& owner, M value) const { set(owner, std::move(value)); }
};

// A member of an owner's block of rarely set values, read and written as a field of the owner's
// own: `read` gives the block (a shared default where the owner keeps none) and `edit` the
// owner's own block to change, which a value left at its default never makes.
template <class T, class Block, class M, const Block& (T::*read)() const, Block& (T::*edit)(), M Block::*member>
AccessorField<T, M> blockField(std::string_view key) {
    // The member and both functions are template arguments, not captures, which lets these lambdas
    // convert to the function pointers of AccessorField.
    return {key, [](const T& owner) -> const M& { return (owner.*read)().*member; },
            [](T& owner, M value) {
                // Both sides are tested because a default value must still replace another one.
                // With a stored 5 and a new 0, the first test fails but the second holds, so 0 is
                // written; with 0 over 0 both fail and edit() is not called.
                if (value != M{} || (owner.*read)().*member != M{}) (owner.*edit)().*member = std::move(value);
            }};
}

// One row of the table that QM_JSON_ENUM builds. rawValue() searches it by case and fromRawValue()
// by text.
template <class E>
struct RawValue {
    E value;
    std::string_view text;
};

// The key of a C++ name: a trailing "_" that only avoids a keyword is dropped.
constexpr std::string_view keyName(std::string_view name) {
    // Drops one underscore at most: "protected_" gives "protected" and "id" stays as it is. An
    // empty name fails the test, so the subtraction cannot wrap.
    return name.ends_with('_') ? name.substr(0, name.size() - 1) : name;
}

// Pairs each member with the key of its position, so a DepthLimit whose depth is 5 has the fields
// {"_0":5}.
template <class T, class... Ms>
auto positionalFields(Ms T::*... members) {
    static constexpr std::array<std::string_view, 10> keys{"_0", "_1", "_2", "_3", "_4", "_5", "_6", "_7", "_8", "_9"};
    // An eleventh member stops compilation here, before the key table could be indexed past its
    // end.
    static_assert(sizeof...(Ms) <= keys.size());
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::make_tuple(Field<T, Ms>{keys[I], members}...);
    }
    (std::index_sequence_for<Ms...>{});
}

// Never called: they only give the hooks a declaration to find before argument lookup does.
void qmJsonFields() = delete;
void qmJsonCaseName() = delete;
void qmJsonRawValues() = delete;
void qmJsonIntegerValues() = delete;
void qmJsonEncode() = delete;
void qmJsonDecode() = delete;

// The namespaces of a template argument take part in argument lookup, so std::type_identity<T>
// finds a function declared beside T without needing a T object. Declare the form before anything
// tests the concept, since the answer for a type must not change later in the program.
template <class T>
concept Record = requires {
    qmJsonFields(std::type_identity<T>{});
};
// A case is a record that also has a name. One without values, such as InspectionGap::Cancelled,
// still qualifies, because its macro declares an empty field list.
template <class T>
concept Case = Record<T> && requires {
    qmJsonCaseName(std::type_identity<T>{});
};
// The case name of one alternative of a keyed enumeration.
template <Case C>
constexpr std::string_view caseName() {
    // The name is used exactly as the macro was given it; keyName() is not applied to case names.
    return qmJsonCaseName(std::type_identity<C>{});
}

template <class T>
concept RawEnum = std::is_enum_v<T> && requires {
    qmJsonRawValues(std::type_identity<T>{});
};
template <class T>
concept IntegerEnum = std::is_enum_v<T> && requires {
    qmJsonIntegerValues(std::type_identity<T>{});
};
// Both functions must exist with these exact result types. A type with only one of them is not
// Custom, and encode() and decode() go on to try their other branches.
template <class T>
concept Custom = requires(const T& value, const Encoder& encoder, const Value& json, Decoder& decoder) {
    { qmJsonEncode(value, encoder) } -> std::same_as<Value>;
    { qmJsonDecode(std::type_identity<T>{}, json, decoder) } -> std::same_as<T>;
};

// Declared ahead because the field and variant functions below call these two, which call them in
// turn for nested values.
template <class T>
Value encode(const T& value, const Encoder& encoder);
template <class T>
T decode(const Value& json, Decoder& decoder);

// The raw value of a string-valued enumeration case, and the case a raw value names.
template <RawEnum E>
std::string_view rawValue(E value) {
    // Compares in declaration order, so ItemClass::protected_ finds the text "protected".
    for (const auto& entry : qmJsonRawValues(std::type_identity<E>{})) {
        if (entry.value == value) return entry.text;
    }
    return {};
}

template <RawEnum E>
std::optional<E> fromRawValue(std::string_view text) {
    for (const auto& entry : qmJsonRawValues(std::type_identity<E>{})) {
        // The match is exact, with upper and lower case distinct. Text that names no case gives no
        // value, which decode() turns into an error.
        if (entry.text == text) return entry.value;
    }
    return std::nullopt;
}

// --- implementation ----------------------------------------------------------------------

namespace detail {

// Marks the types whose empty value is left out of an object and whose missing or null key is
// accepted. Such a type must test as a bool, give its value through *, name a value_type, and be
// constructible from that value and from std::nullopt.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// A value kept out of line reads and writes as the optional it stands for.
template <class T>
struct IsOptional<OutOfLine<T>> : std::true_type {};
template <>
struct IsOptional<OptionalSeconds> : std::true_type {};

// A type marked here needs a value_type, iteration and push_back(), which is all that encode() and
// decode() use of it.
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsVector<SharedVector<T>> : std::true_type {};

template <class T>
struct IsSet : std::false_type {};
template <class T, class C, class A>
struct IsSet<std::set<T, C, A>> : std::true_type {};
template <class T, class H, class E, class A>
struct IsSet<std::unordered_set<T, H, E, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
template <class K, class V, class H, class E, class A>
struct IsMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

// Fractions are floored to whole seconds, not cut toward zero: half a second before 1970 is
// written as 1969-12-31T23:59:59Z. A time with a fraction therefore does not come back equal from
// this form.
std::string isoText(Timestamp time);
// isoText's twenty characters for a date of the years 0 to 9999, written without making a text;
// false, with nothing written, for any other date.
bool isoTextInto(Timestamp time, std::array<char, 20>& text);
// None for a text not in the exact form or a date outside the range a Timestamp holds.
std::optional<Timestamp> isoTime(std::string_view text);
// Times before the reference date are negative: the start of 1970 gives -978307200.
double secondsSince2001(Timestamp time);
// None for a value outside the range a Timestamp holds (or not finite).
std::optional<Timestamp> fromSecondsSince2001(double seconds);
std::string kindName(const Value& json);

// Builds the message from the expected name and the kind of JSON found, as in "Expected to decode
// Bool but found a string instead.", and throws it as a typeMismatch.
[[noreturn]] void mismatch(Decoder& decoder, std::string_view expected, const Value& found);

// Chosen by size and sign, not by type name, so long and long long have the same name where both
// take 8 bytes.
template <std::integral I>
constexpr std::string_view integerName() {
    if constexpr (std::is_signed_v<I>) {
        return sizeof(I) == 8 ? "Int64" : sizeof(I) == 4 ? "Int32" : sizeof(I) == 2 ? "Int16" : "Int8";
    } else {
        return sizeof(I) == 8 ? "UInt64" : sizeof(I) == 4 ? "UInt32" : sizeof(I) == 2 ? "UInt16" : "UInt8";
    }
}

template <std::integral I>
I decodeInteger(const Value& json, Decoder& decoder) {
    // The unsigned test comes first because is_number_integer() is also true for unsigned numbers.
    // Read as a signed 64-bit value, 18446744073709551615 would turn into -1.
    if (json.is_number_unsigned()) {
        const auto number = json.get<std::uint64_t>();
        // std::in_range compares the mathematical values without converting: 300 does not fit an
        // 8-bit type and goes on to the failure at the end, while 100 is returned.
        if (std::in_range<I>(number)) return static_cast<I>(number);
    } else if (json.is_number_integer()) {
        const auto number = json.get<std::int64_t>();
        if (std::in_range<I>(number)) return static_cast<I>(number);
    } else if (!json.is_number_float()) {
        // Only values that are not numbers are a type mismatch. A number held as floating point
        // passes this test and is reported below as one that does not fit; it is never rounded.
        mismatch(decoder, integerName<I>(), json);
    }
    decoder.fail(DecodingError::Kind::dataCorrupted,
                 "Parsed JSON number <" + json.dump() + "> does not fit in " + std::string(integerName<I>()) + ".");
}

template <class T, class F>
void encodeField(Value& object, const T& owner, const F& field, const Encoder& encoder) {
    using M = typename F::value_type;
    const M& value = field.read(owner);
    if constexpr (IsOptional<M>::value) {
        // Leaves the key out instead of writing null. decodeField() reads a missing key back as
        // empty, so the round trip holds.
        if (value) object[std::string(field.key)] = encode(*value, encoder);
    } else {
        object[std::string(field.key)] = encode(value, encoder);
    }
}

template <class T, class F>
void decodeField(const Value& object, T& owner, const F& field, Decoder& decoder) {
    using M = typename F::value_type;
    const auto found = object.find(field.key);
    // Entered before the checks, so that a missing or null field is reported with its own key at
    // the end of the path.
    auto scope = decoder.enter(std::string(field.key));
    if constexpr (IsOptional<M>::value) {
        if (found == object.end() || found->is_null()) {
            // Written even when the key is missing, so a default that the owner gave the member
            // does not survive decoding.
            field.write(owner, std::nullopt);
        } else {
            field.write(owner, decode<typename M::value_type>(*found, decoder));
        }
    } else {
        // A default member value does not make a field optional: {"entryBudget":{}} fails for want
        // of "limit", although that member starts at 0. Missing and null are told apart by the
        // kind of error.
        if (found == object.end()) {
            decoder.fail(DecodingError::Kind::keyNotFound,
                         "No value associated with key \"" + std::string(field.key) + "\".");
        }
        if (found->is_null()) {
            decoder.fail(DecodingError::Kind::valueNotFound, "Expected a value but found null instead.");
        }
        field.write(owner, decode<M>(*found, decoder));
    }
}

}  // namespace detail

// Writes every field of a record into an object (absent optionals are left out).
template <Record T>
void encodeFields(Value& object, const T& value, const Encoder& encoder) {
    // The comma fold visits the fields in declaration order. Fields are added to the object given,
    // so the caller creates it and may already have put other keys in it.
    std::apply([&](const auto&... fields) { (detail::encodeField(object, value, fields, encoder), ...); },
               qmJsonFields(std::type_identity<T>{}));
}

// Reads every field of a record from an object, in declaration order.
template <Record T>
void decodeFields(const Value& object, T& value, Decoder& decoder) {
    // find() on a value that is not an object returns end(). Without this check an array would be
    // reported as a missing key, or accepted by a record whose fields are all optional.
    if (!object.is_object()) detail::mismatch(decoder, "a keyed object", object);
    // Only declared keys are looked up, so further keys in the object are ignored. The first field
    // that fails throws and leaves the later ones unread.
    std::apply([&](const auto&... fields) { (detail::decodeField(object, value, fields, decoder), ...); },
               qmJsonFields(std::type_identity<T>{}));
}

// Wraps the fields in an object under the case name: a Stalled gap of 30 seconds becomes
// {"stalled":{"seconds":30}}.
template <class... Cases>
Value encodeKeyed(const std::variant<Cases...>& value, const Encoder& encoder) {
    return std::visit(
        [&]<class C>(const C& alternative) {
            static_assert(Case<C>, "every alternative of a keyed enumeration declares its case");
            // Starts as an object because a default Value is null. A case without fields is thus
            // written as {"cancelled":{}}, and decodeKeyed() requires an object there.
            Value inner = Value::object();
            encodeFields(inner, alternative, encoder);
            Value outer = Value::object();
            outer[std::string(caseName<C>())] = std::move(inner);
            return outer;
        },
        value);
}

template <class... Cases>
std::variant<Cases...> decodeKeyed(const Value& json, Decoder& decoder) {
    using Result = std::variant<Cases...>;
    if (!json.is_object()) detail::mismatch(decoder, "a keyed object", json);
    // In the order of the alternatives, so an index into the names is also the index of the
    // variant's alternative.
    const std::array<std::string_view, sizeof...(Cases)> names{caseName<Cases>()...};
    std::size_t matches = 0;
    std::size_t chosen = 0;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (json.contains(names[index])) {
            ++matches;
            chosen = index;
        }
    }
    // Counts the known case names only. Two of them, or none, is an error, while an unknown key
    // beside a single known one is ignored.
    if (matches != 1) {
        decoder.fail(DecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    }
    const Value& inner = json.at(std::string(names[chosen]));
    auto scope = decoder.enter(std::string(names[chosen]));
    if (!inner.is_object()) detail::mismatch(decoder, "a keyed object", inner);
    std::optional<Result> result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I == chosen ? (void)([&] {
             std::variant_alternative_t<I, Result> alternative{};
             decodeFields(inner, alternative, decoder);
             result.emplace(std::in_place_index<I>, std::move(alternative));
         }())
                      : void()),
         ...);
    }
    (std::index_sequence_for<Cases...>{});
    // Exactly one name matched, so one branch above has filled the result.
    return std::move(*result);
}

template <class T>
Value encode(const T& value, const Encoder& encoder) {
    // Tested first, so a type's own pair of functions wins over every built-in form. Wrappers come
    // this way too, and pass their member back to encode().
    if constexpr (Custom<T>) {
        return qmJsonEncode(value, encoder);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Value(value);
    } else if constexpr (std::is_integral_v<T>) {
        return Value(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        // JSON has no spelling for infinities or NaN, and nlohmann::json would write them as null,
        // so they are refused.
        if (!std::isfinite(value)) throw EncodingError("Unable to encode a non-finite floating-point value.");
        return Value(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return Value(value);
    } else if constexpr (std::is_same_v<T, InternedText>) {
        return Value(value.str());
    } else if constexpr (std::is_same_v<T, SharedText>) {
        return Value(value.str());
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        if (encoder.dates() == DateForm::iso8601) return Value(detail::isoText(value));
        // Unlike the ISO form, the number keeps the fraction of a second.
        return Value(detail::secondsSince2001(value));
    } else if constexpr (detail::IsVector<T>::value || detail::IsSet<T>::value) {
        Value array = Value::array();
        // Elements keep the container's iteration order, which is sorted for a std::set and
        // unspecified for a std::unordered_set.
        for (const auto& element : value) array.push_back(encode(element, encoder));
        return array;
    } else if constexpr (detail::IsMap<T>::value) {
        using Key = typename T::key_type;
        if constexpr (std::is_same_v<Key, std::string>) {
            Value object = Value::object();
            for (const auto& [key, element] : value) object[key] = encode(element, encoder);
            return object;
        } else if constexpr (std::is_same_v<Key, std::int64_t>) {
            Value object = Value::object();
            // The object sorts its keys as text, so "10" is written before "9" whatever the order
            // of the map.
            for (const auto& [key, element] : value) object[std::to_string(key)] = encode(element, encoder);
            return object;
        } else {
            // Object keys must be strings, so other key types become one flat array of alternating
            // keys and values: two entries give [key1, value1, key2, value2].
            Value array = Value::array();
            for (const auto& [key, element] : value) {
                array.push_back(encode(key, encoder));
                array.push_back(encode(element, encoder));
            }
            return array;
        }
    } else if constexpr (detail::IsVariant<T>::value) {
        return encodeKeyed(value, encoder);
    } else if constexpr (Record<T>) {
        Value object = Value::object();
        encodeFields(object, value, encoder);
        return object;
    } else if constexpr (RawEnum<T>) {
        return Value(std::string(rawValue(value)));
    } else if constexpr (IntegerEnum<T>) {
        return Value(static_cast<std::int64_t>(value));
    } else {
        // The condition depends on T, so it fails only when the function is instantiated for a
        // type that no branch above accepts.
        static_assert(sizeof(T) == 0, "this type has no JSON form");
    }
}

template <class T>
T decode(const Value& json, Decoder& decoder) {
    // The branches stand in the same order as in encode(), so a type that fits several of them is
    // read by the form it was written in.
    if constexpr (Custom<T>) {
        return qmJsonDecode(std::type_identity<T>{}, json, decoder);
    } else if constexpr (std::is_same_v<T, bool>) {
        // bool is also an integral type, so it is handled before the integer branch. Only true and
        // false are accepted, not 0 or 1.
        if (!json.is_boolean()) detail::mismatch(decoder, "Bool", json);
        return json.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        return detail::decodeInteger<T>(json, decoder);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Accepts integers as well, so a JSON 5 reads as 5.0.
        if (!json.is_number()) detail::mismatch(decoder, "Double", json);
        return json.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) detail::mismatch(decoder, "String", json);
        return json.get<std::string>();
    } else if constexpr (std::is_same_v<T, InternedText>) {
        if (!json.is_string()) detail::mismatch(decoder, "String", json);
        return InternedText(json.get_ref<const std::string&>());
    } else if constexpr (std::is_same_v<T, SharedText>) {
        if (!json.is_string()) detail::mismatch(decoder, "String", json);
        return SharedText(json.get_ref<const std::string&>());
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        if (decoder.dates() == DateForm::iso8601) {
            const auto text = decode<std::string>(json, decoder);
            const auto time = detail::isoTime(text);
            if (!time)
                decoder.fail(DecodingError::Kind::dataCorrupted, "Expected date string to be ISO8601-formatted.");
            return *time;
        }
        // The number is decoded as a double first, so text in its place is a type mismatch, while
        // a number out of range is corrupted data.
        const auto time = detail::fromSecondsSince2001(decode<double>(json, decoder));
        if (!time) decoder.fail(DecodingError::Kind::dataCorrupted, "Date is outside the range of supported dates.");
        return *time;
    } else if constexpr (detail::IsVector<T>::value || detail::IsSet<T>::value) {
        if (!json.is_array()) detail::mismatch(decoder, "an array", json);
        T result;
        std::size_t index = 0;
        for (const auto& element : json) {
            // Must stay a named variable inside the loop, so that each index leaves the path
            // before the next one enters.
            auto scope = decoder.enter("Index " + std::to_string(index++));
            if constexpr (detail::IsVector<T>::value) {
                result.push_back(decode<typename T::value_type>(element, decoder));
            } else {
                // Repeated elements merge without an error: [1, 1, 2] gives a set of two.
                result.insert(decode<typename T::value_type>(element, decoder));
            }
        }
        return result;
    } else if constexpr (detail::IsMap<T>::value) {
        using Key = typename T::key_type;
        using Mapped = typename T::mapped_type;
        T result;
        if constexpr (std::is_same_v<Key, std::string> || std::is_same_v<Key, std::int64_t>) {
            if (!json.is_object()) detail::mismatch(decoder, "a keyed object", json);
            for (const auto& [key, element] : json.items()) {
                auto scope = decoder.enter(key);
                if constexpr (std::is_same_v<Key, std::string>) {
                    result[key] = decode<Mapped>(element, decoder);
                } else {
                    std::size_t used = 0;
                    std::int64_t number = 0;
                    try {
                        // Stops at the first character that cannot belong to the number and stores
                        // how many it used: for "12ab" that is 2 of 4, which fails the check
                        // below. Text without a number, or one beyond 64 bits, throws.
                        number = std::stoll(key, &used);
                    } catch (const std::exception&) {
                        used = 0;
                    }
                    // After an exception the count is 0, which differs from the size of any key
                    // but an empty one, so the empty key needs a test of its own.
                    if (used != key.size() || key.empty()) {
                        decoder.fail(DecodingError::Kind::dataCorrupted, "Expected an integer key.");
                    }
                    result[number] = decode<Mapped>(element, decoder);
                }
            }
        } else {
            if (!json.is_array()) detail::mismatch(decoder, "an array", json);
            // Checked before the loop, which reads two elements at each step and would pass the
            // end of an odd array.
            if (json.size() % 2 != 0) {
                decoder.fail(DecodingError::Kind::dataCorrupted,
                             "Expected collection of key-value pairs; encountered odd-length array instead.");
            }
            for (std::size_t index = 0; index < json.size(); index += 2) {
                // The lambda ends the key's scope before the value's scope opens. Otherwise the
                // path of a value would hold both indexes.
                Key key = [&] {
                    auto scope = decoder.enter("Index " + std::to_string(index));
                    return decode<Key>(json[index], decoder);
                }();
                auto scope = decoder.enter("Index " + std::to_string(index + 1));
                // A key that appears twice keeps its last value.
                result.insert_or_assign(std::move(key), decode<Mapped>(json[index + 1], decoder));
            }
        }
        return result;
    } else if constexpr (detail::IsVariant<T>::value) {
        // The lambda exists to deduce the list of cases from the variant type, since decodeKeyed()
        // takes them as template arguments.
        return [&]<class... Cases>(std::type_identity<std::variant<Cases...>>) {
            return decodeKeyed<Cases...>(json, decoder);
        }(std::type_identity<T>{});
    } else if constexpr (Record<T>) {
        // Requires a default-constructible record. It is filled locally and returned only when all
        // its fields were read.
        T value{};
        decodeFields(json, value, decoder);
        return value;
    } else if constexpr (RawEnum<T>) {
        if (!json.is_string()) detail::mismatch(decoder, "String", json);
        const auto found = fromRawValue<T>(json.get_ref<const std::string&>());
        if (!found) {
            decoder.fail(DecodingError::Kind::dataCorrupted,
                         "Cannot initialize from invalid String value " + json.get<std::string>());
        }
        return *found;
    } else if constexpr (IntegerEnum<T>) {
        const auto number = decode<std::int64_t>(json, decoder);
        // Only listed cases are accepted. A number that merely fits the underlying type is an
        // error, so no unnamed enum value gets in.
        for (const auto candidate : qmJsonIntegerValues(std::type_identity<T>{})) {
            if (static_cast<std::int64_t>(candidate) == number) return candidate;
        }
        decoder.fail(DecodingError::Kind::dataCorrupted,
                     "Cannot initialize from invalid Int value " + std::to_string(number));
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form");
    }
}

template <class T>
std::string Encoder::text(const T& value) const {
    // The whole tree is built before any text is written, so a value that cannot be encoded yields
    // no partial text.
    return serialize(encode(value, *this));
}

template <class T>
T Decoder::read(std::string_view text) {
    // Starts the path afresh, so errors are located from the root of this text.
    path_.clear();
    const Value json = parse(text, *this);
    return decode<T>(json, *this);
}

// A required field of an object, for hand-written forms.
template <class T>
T readField(const Value& object, std::string_view key, Decoder& decoder) {
    // A record with a single member, so that decodeField() applies the same checks and error path
    // to hand-written forms. T must be default-constructible.
    struct Holder {
        T value;
    } holder{};
    detail::decodeField(object, holder, Field<Holder, T>{key, &Holder::value}, decoder);
    return std::move(holder.value);
}

// An optional field of an object (absent when missing or null), for hand-written forms.
template <class T>
std::optional<T> readOptionalField(const Value& object, std::string_view key, Decoder& decoder) {
    struct Holder {
        std::optional<T> value;
    } holder{};
    // The holder's member is a std::optional, which selects the branch that accepts a missing or
    // null key. A value of the wrong type is still an error.
    detail::decodeField(object, holder, Field<Holder, std::optional<T>>{key, &Holder::value}, decoder);
    return std::move(holder.value);
}

}  // namespace qm::json

namespace qm {

// Messages travel as their English text alone; identifiers as their canonical text.
json::Value qmJsonEncode(const LocalizedMessage& message, const json::Encoder& encoder);
// Gives the text to LocalizedMessage::verbatim(). Anything but a JSON string is a type mismatch.
LocalizedMessage qmJsonDecode(std::type_identity<LocalizedMessage>, const json::Value& json, json::Decoder& decoder);
json::Value qmJsonEncode(const Uuid& uuid, const json::Encoder& encoder);
// A string that Uuid::parse() does not accept fails as corrupted data; no substitute identifier is
// made.
Uuid qmJsonDecode(std::type_identity<Uuid>, const json::Value& json, json::Decoder& decoder);

}  // namespace qm

// --- declaration macros ------------------------------------------------------------------

#define QM_JSON_PARENS ()
#define QM_JSON_EXPAND(...) QM_JSON_EXPAND4(QM_JSON_EXPAND4(QM_JSON_EXPAND4(QM_JSON_EXPAND4(__VA_ARGS__))))
#define QM_JSON_EXPAND4(...) QM_JSON_EXPAND3(QM_JSON_EXPAND3(QM_JSON_EXPAND3(QM_JSON_EXPAND3(__VA_ARGS__))))
#define QM_JSON_EXPAND3(...) QM_JSON_EXPAND2(QM_JSON_EXPAND2(QM_JSON_EXPAND2(QM_JSON_EXPAND2(__VA_ARGS__))))
#define QM_JSON_EXPAND2(...) QM_JSON_EXPAND1(QM_JSON_EXPAND1(QM_JSON_EXPAND1(QM_JSON_EXPAND1(__VA_ARGS__))))
#define QM_JSON_EXPAND1(...) __VA_ARGS__
#define QM_JSON_FOR_EACH(macro, context, ...) \
    __VA_OPT__(QM_JSON_EXPAND(QM_JSON_FOR_EACH_STEP(macro, context, __VA_ARGS__)))
#define QM_JSON_FOR_EACH_STEP(macro, context, first, ...) \
    macro(context, first) __VA_OPT__(, QM_JSON_FOR_EACH_AGAIN QM_JSON_PARENS(macro, context, __VA_ARGS__))
#define QM_JSON_FOR_EACH_AGAIN() QM_JSON_FOR_EACH_STEP

#define QM_JSON_FIELD(Type, member) \
    ::qm::json::Field<Type, decltype(Type::member)> { ::qm::json::keyName(#member), &Type::member }
#define QM_JSON_MEMBER_POINTER(Type, member) &Type::member
#define QM_JSON_RAW_CASE(Type, value) \
    ::qm::json::RawValue<Type> { Type::value, ::qm::json::keyName(#value) }
#define QM_JSON_ENUMERATOR(Type, value) Type::value

// The hooks are templates of the one type they serve: a batch that includes the header but
// never reads or writes the type instantiates nothing of its fields, tuple or variants.
#define QM_JSON_RECORD(Type, ...)                                                   \
    template <std::same_as<Type> QmJsonType>                                        \
    auto qmJsonFields(std::type_identity<QmJsonType>) {                             \
        return std::make_tuple(QM_JSON_FOR_EACH(QM_JSON_FIELD, Type, __VA_ARGS__)); \
    }

#define QM_JSON_CASE(Type, name, ...)                                                                     \
    [[maybe_unused]] constexpr std::string_view qmJsonCaseName(std::type_identity<Type>) { return name; } \
    QM_JSON_RECORD(Type __VA_OPT__(, ) __VA_ARGS__)

#define QM_JSON_CASE_UNLABELLED(Type, name, ...)                                                                \
    [[maybe_unused]] constexpr std::string_view qmJsonCaseName(std::type_identity<Type>) { return name; }       \
    template <std::same_as<Type> QmJsonType>                                                                    \
    auto qmJsonFields(std::type_identity<QmJsonType>) {                                                         \
        return ::qm::json::positionalFields<Type>(QM_JSON_FOR_EACH(QM_JSON_MEMBER_POINTER, Type, __VA_ARGS__)); \
    }

#define QM_JSON_ENUM(Type, ...)                                                   \
    [[maybe_unused]] constexpr auto qmJsonRawValues(std::type_identity<Type>) {   \
        return std::array{QM_JSON_FOR_EACH(QM_JSON_RAW_CASE, Type, __VA_ARGS__)}; \
    }

#define QM_JSON_INTEGER_ENUM(Type, ...)                                             \
    [[maybe_unused]] constexpr auto qmJsonIntegerValues(std::type_identity<Type>) { \
        return std::array{QM_JSON_FOR_EACH(QM_JSON_ENUMERATOR, Type, __VA_ARGS__)}; \
    }

#define QM_JSON_WRAPPER(Type, member)                                                             \
    template <std::same_as<Type> QmJsonType>                                                      \
    ::qm::json::Value qmJsonEncode(const QmJsonType& value, const ::qm::json::Encoder& encoder) { \
        return ::qm::json::encode(value.member, encoder);                                         \
    }                                                                                             \
    template <std::same_as<Type> QmJsonType>                                                      \
    const auto& qmJsonWrapped(const QmJsonType& value) {                                          \
        return value.member;                                                                      \
    }                                                                                             \
    template <std::same_as<Type> QmJsonType>                                                      \
    QmJsonType qmJsonDecode(std::type_identity<QmJsonType>, const ::qm::json::Value& json,        \
                            ::qm::json::Decoder& decoder) {                                       \
        QmJsonType value{};                                                                       \
        value.member = ::qm::json::decode<decltype(value.member)>(json, decoder);                 \
        return value;                                                                             \
    }

// moc reads these headers only for their Qt classes, and the 256 rescans of each field list cost
// its preprocessor seconds a header: it is shown no fields.
#ifdef Q_MOC_RUN
#undef QM_JSON_FOR_EACH
#define QM_JSON_FOR_EACH(macro, context, ...)
#endif
