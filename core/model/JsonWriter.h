#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Json.h"

namespace qm::json {

// Never called: it only gives the hook a declaration to find before argument lookup does.
void qmJsonWrite() = delete;

// Writes a value's JSON text straight to a sink, without building the document first: byte for
// byte what Encoder::text of its encoder gives (keys sorted by their bytes, every "/" written as
// "\/", numbers as nlohmann spells them, pretty or compact as the encoder is), and it throws
// EncodingError wherever that would. A type with a hand-written form streams through its
// qmJsonWrite(Writer&, value) when it has one; otherwise its document is built and serialised on
// its own.
class Writer {
public:
    // One key of an object and how to write its value; no value means the key is left out.
    struct Member {
        std::string_view key;
        const void* value = nullptr;
        void (*write)(Writer&, const void*) = nullptr;
    };

    // The text of `form` goes to `sink` in pieces of some kilobytes, in order; call finish() at
    // the end.
    Writer(const Encoder& form, std::function<void(std::string_view)> sink)
        : encoder_(form), sink_(std::move(sink)), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {}
    // The compact text with dates in the given form.
    Writer(DateForm dates, std::function<void(std::string_view)> sink)
        : Writer(dates == DateForm::iso8601 ? Encoder::planDigest() : Encoder::plain(), std::move(sink)) {}

    // The whole text of a value in the encoder's form.
    template <class T>
    static std::string text(const Encoder& form, const T& value) {
        std::string text;
        Writer writer(form, [&text](std::string_view piece) { text += piece; });
        writer.write(value);
        writer.finish();
        return text;
    }

    // Hands what is still buffered to the sink.
    void finish() {
        if (used_ > 0) sink_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

    // Copied into the buffer by hand rather than appended to a growing text: a plan's digest
    // writes some tens of megabytes a few bytes at a time.
    void raw(std::string_view text) {
        if (text.empty()) return;  // an empty view may hold no pointer, which memcpy must not get
        if (text.size() > bufferSize - used_) {
            finish();
            if (text.size() > bufferSize) {
                sink_(text);
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void raw(char character) {
        if (used_ == bufferSize) finish();
        buffer_[used_++] = character;
    }

    // A string with nlohmann's escapes; text that is not UTF-8 fails exactly as serialising it does.
    void string(std::string_view text);
    // A message's English as the document writes it: stray bytes become U+FFFD.
    void message(std::string_view english);

    // An object of the members, in the byte order of their keys; absent members are left out.
    void object(std::span<Member> members);

    template <class T>
    static Member member(std::string_view key, const T& value) {
        return {key, &value,
                [](Writer& writer, const void* written) { writer.write(*static_cast<const T*>(written)); }};
    }
    // A member of an optional value (std::optional or alike), left out when absent.
    template <class Optional>
    static Member presentMember(std::string_view key, const Optional& value) {
        if (!value) return {key};
        return member(key, *value);
    }

    template <class T>
    void write(const T& value);

private:
    static constexpr std::size_t bufferSize = 64 * 1024;

    template <class T>
    void array(const T& elements) {
        raw('[');
        bool first = true;
        for (const auto& element : elements) {
            beginElement(first);
            write(element);
        }
        endContainer(first, ']');
    }

    // Before each element of an array or member of an object: the comma after the one before and,
    // when pretty, a line of its own one level in.
    void beginElement(bool& first) {
        if (!first) {
            raw(',');
        } else if (encoder_.pretty()) {
            ++depth_;
        }
        first = false;
        if (encoder_.pretty()) newline();
    }
    // The closing mark, on a line of its own when pretty, unless nothing came since the opening one.
    void endContainer(bool first, char mark) {
        if (encoder_.pretty() && !first) {
            --depth_;
            newline();
        }
        raw(mark);
    }
    void newline();
    // A document serialised on its own, its lines indented to where it stands.
    void nested(std::string_view text);

    template <class Number>
    void number(Number value) {
        std::array<char, 64> digits{};
        char* end = nullptr;
        if constexpr (std::is_floating_point_v<Number>) {
            // The routine nlohmann's own dump uses, so the spelling is the same.
            end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), static_cast<double>(value));
        } else {
            end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        }
        raw(std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    }

    // The positions of the members in the byte order of their keys.
    template <std::size_t count>
    static std::array<std::size_t, count> keyOrder(const std::array<Member, count>& members) {
        std::array<std::size_t, count> order{};
        for (std::size_t index = 0; index < count; ++index) order[index] = index;
        std::sort(order.begin(), order.end(),
                  [&members](std::size_t a, std::size_t b) { return members[a].key < members[b].key; });
        return order;
    }

    // An object of the members taken in the order given, which sorts their keys.
    void objectInOrder(std::span<const Member> members, std::span<const std::size_t> order);
    // One member of an object, after a "," unless it is the first written; none when absent.
    void writeMember(const Member& member, bool& first);

    template <class Map>
    void keyedObject(const Map& map) {
        using Key = typename Map::key_type;
        std::vector<std::string> keys;
        std::vector<Member> members;
        keys.reserve(map.size());
        members.reserve(map.size());
        for (const auto& [key, element] : map) {
            if constexpr (std::is_same_v<Key, std::string>) {
                members.push_back(member(key, element));
            } else {
                keys.push_back(std::to_string(key));
                members.push_back(member(keys.back(), element));
            }
        }
        object(members);
    }

    Encoder encoder_;
    std::function<void(std::string_view)> sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::size_t depth_ = 0;  // the containers open around what is written next, when pretty
};

template <class T>
void Writer::write(const T& value) {
    if constexpr (requires { qmJsonWrite(*this, value); }) {
        qmJsonWrite(*this, value);
    } else if constexpr (std::is_same_v<T, LocalizedMessage>) {
        message(value.english);
    } else if constexpr (requires { qmJsonWrapped(value); }) {
        // A wrapper is written as its member alone, as its encoding is.
        write(qmJsonWrapped(value));
    } else if constexpr (Custom<T>) {
        nested(encoder_.serialize(qmJsonEncode(value, encoder_)));
    } else if constexpr (std::is_same_v<T, bool>) {
        raw(value ? "true" : "false");
    } else if constexpr (std::is_integral_v<T>) {
        number(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) throw EncodingError("Unable to encode a non-finite floating-point value.");
        number(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        string(value);
    } else if constexpr (std::is_same_v<T, InternedText>) {
        string(value.str());
    } else if constexpr (std::is_same_v<T, SharedText>) {
        string(value.view());
    } else if constexpr (std::is_same_v<T, Timestamp>) {
        if (encoder_.dates() == DateForm::iso8601) {
            if (std::array<char, 20> text{}; detail::isoTextInto(value, text)) {
                string(std::string_view(text.data(), text.size()));
            } else {
                string(detail::isoText(value));
            }
        } else {
            number(detail::secondsSince2001(value));
        }
    } else if constexpr (detail::IsVector<T>::value || detail::IsSet<T>::value) {
        array(value);
    } else if constexpr (detail::IsMap<T>::value) {
        using Key = typename T::key_type;
        if constexpr (std::is_same_v<Key, std::string> || std::is_same_v<Key, std::int64_t>) {
            keyedObject(value);
        } else {
            raw('[');
            bool first = true;
            for (const auto& [key, element] : value) {
                beginElement(first);
                write(key);
                beginElement(first);
                write(element);
            }
            endContainer(first, ']');
        }
    } else if constexpr (detail::IsVariant<T>::value) {
        std::visit(
            [this]<class C>(const C& alternative) {
                std::array outer{member(caseName<C>(), alternative)};
                object(outer);
            },
            value);
    } else if constexpr (Record<T>) {
        std::apply(
            [&](const auto&... fields) {
                std::array<Member, sizeof...(fields)> members{[&](const auto& field) {
                    const auto& stored = field.read(value);
                    if constexpr (detail::IsOptional<std::remove_cvref_t<decltype(stored)>>::value) {
                        return presentMember(field.key, stored);
                    } else {
                        return member(field.key, stored);
                    }
                }(fields)...};
                // A record's keys are the same for every value, so their byte order is found once.
                static const auto order = keyOrder(members);
                objectInOrder(members, order);
            },
            qmJsonFields(std::type_identity<T>{}));
    } else if constexpr (RawEnum<T>) {
        string(rawValue(value));
    } else if constexpr (IntegerEnum<T>) {
        number(static_cast<std::int64_t>(value));
    } else {
        static_assert(sizeof(T) == 0, "this type has no JSON form");
    }
}

}  // namespace qm::json
