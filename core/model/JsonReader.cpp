/*
 * Parses a JSON text into a Value tree in one forward pass, without recursion. A loop in
 * `document` reads one value at a time into a slot, keeps the containers still open on its own
 * stack, and asks `member` or the array for the next slot. The reading methods share the position
 * `at_`, which never passes the end of the text, and report failure by returning false. Such a
 * failure ends the whole read, so partly filled values never need undoing.
 */
#include "core/model/JsonReader.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/model/JsonUtf8.h"

namespace qm::json {

namespace {

// Numbers are read as the "C" locale spells them, whatever the process's locale says.
locale_t cLocale() {
    // Created on the first call and kept from then on, so later numbers reuse the same handle.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

bool isSpace(char character) { return character == ' ' || character == '\t' || character == '\n' || character == '\r'; }

bool isDigit(char character) { return character >= '0' && character <= '9'; }

int hexDigit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is not a surrogate; `escape` ensures both. For example,
// 0x20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Good for one document, since `at_` is never reset. It holds only a view, so the text must
// outlive it.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool document(Value& root);

private:
    void skipSpace() {
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    }
    bool takes(char character) {
        if (at_ == text_.size() || text_[at_] != character) return false;
        ++at_;
        return true;
    }
    // The value that starts here; a container is left open, empty, with `opened` set.
    bool value(Value& into, bool& opened);
    // A member's key and its colon; `slot` becomes the member's value, replacing an earlier one.
    bool member(Value& object, Value*& slot);
    bool string(std::string& into);
    bool escape(std::string& into);
    bool fourHexDigits(std::uint32_t& code);
    bool number(Value& into);
    bool literal(std::string_view word) {
        // The byte after the word is not checked here: in "truex" the word matches, and `document`
        // then fails on the "x".
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool Reader::document(Value& root) {
    // A byte order mark is skipped; a lone first byte of one is an error.
    if (!text_.empty() && text_[0] == '\xEF') {
        if (!text_.starts_with("\xEF\xBB\xBF")) return false;
        at_ = 3;
    }
    // These pointers stay valid because an array grows only while it is the innermost open
    // container. The elements that may move then are finished ones, which nothing here points to.
    std::vector<Value*> open;  // the containers around the next value, innermost last
    Value* slot = &root;
    for (;;) {
        skipSpace();
        bool opened = false;
        if (!value(*slot, opened)) return false;
        if (opened) {
            skipSpace();
            // An empty container is closed at once and never pushed; it then counts as a finished
            // value below.
            if (slot->is_object() ? !takes('}') : !takes(']')) {
                open.push_back(slot);
                if (slot->is_object()) {
                    if (!member(*slot, slot)) return false;
                } else {
                    // The new null element is a placeholder that the next round overwrites.
                    slot = &slot->get_ref<Value::array_t&>().emplace_back();
                }
                continue;
            }
        }
        // After a value: close what it ends, or go on to the next element of its container.
        for (;;) {
            skipSpace();
            // With nothing open the root is complete, so only the end of the text or a zero byte
            // may follow. Anything after that zero byte is ignored.
            if (open.empty()) return at_ == text_.size() || text_[at_] == '\0';
            Value& container = *open.back();
            if (takes(',')) {
                if (container.is_object()) {
                    if (!member(container, slot)) return false;
                } else {
                    // The comma commits to another element. In "[1,]" the next `value` call meets
                    // the bracket and fails, so trailing commas are refused.
                    slot = &container.get_ref<Value::array_t&>().emplace_back();
                }
                break;
            }
            // The closing character must suit the innermost container, so "[1}" fails here. The
            // loop then repeats, because closing one container may also complete the one around
            // it.
            if (!takes(container.is_object() ? '}' : ']')) return false;
            open.pop_back();
        }
    }
}

// Expects leading space to be skipped already. `into` may be changed even when the read fails.
bool Reader::value(Value& into, bool& opened) {
    if (at_ == text_.size()) return false;
    switch (text_[at_]) {
        case '{':
            ++at_;
            into = Value::object();
            opened = true;
            return true;
        case '[':
            ++at_;
            into = Value::array();
            opened = true;
            return true;
        case '"': {
            std::string text;
            if (!string(text)) return false;
            into = std::move(text);
            return true;
        }
        case 't':
            into = true;
            return literal("true");
        case 'f':
            into = false;
            return literal("false");
        case 'n':
            into = nullptr;
            return literal("null");
        // Any other character goes to `number`, which refuses whatever does not start with a minus
        // or a digit.
        default:
            return number(into);
    }
}

bool Reader::member(Value& object, Value*& slot) {
    skipSpace();
    std::string key;
    // The quote is checked first because `string` steps over its first byte without looking at it.
    if (at_ == text_.size() || text_[at_] != '"' || !string(key)) return false;
    skipSpace();
    if (!takes(':')) return false;
    slot = &object.get_ref<Value::object_t&>()[std::move(key)];
    return true;
}

bool Reader::string(std::string& into) {
    ++at_;                    // the opening quote
    std::size_t plain = at_;  // start of the run of bytes taken as they are
    while (at_ < text_.size()) {
        const auto byte = static_cast<unsigned char>(text_[at_]);
        if (byte == '"') {
            into.append(text_.substr(plain, at_ - plain));
            ++at_;
            return true;
        }
        // Raw control bytes, among them tab, newline and zero, are refused inside a string and
        // must be escaped.
        if (byte < 0x20) return false;
        if (byte == '\\') {
            // The run before the backslash is copied first, to keep the order; a new run starts
            // after the escape.
            into.append(text_.substr(plain, at_ - plain));
            if (!escape(into)) return false;
            plain = at_;
            continue;
        }
        if (byte < 0x80) {
            ++at_;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text_, at_);
        if (length == 0) return false;
        at_ += length;
    }
    return false;
}

bool Reader::escape(std::string& into) {
    ++at_;  // the backslash
    if (at_ == text_.size()) return false;
    const char kind = text_[at_++];
    switch (kind) {
        case '"':
        case '\\':
        case '/':
            into += kind;
            return true;
        case 'b':
            into += '\b';
            return true;
        case 'f':
            into += '\f';
            return true;
        case 'n':
            into += '\n';
            return true;
        case 'r':
            into += '\r';
            return true;
        case 't':
            into += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
    }
    std::uint32_t code = 0;
    if (!fourHexDigits(code)) return false;
    // A low surrogate with no high one before it is no character.
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
        // A high surrogate stands only with the low one escaped right after it.
        std::uint32_t low = 0;
        if (!takes('\\') || !takes('u') || !fourHexDigits(low) || low < 0xDC00 || low > 0xDFFF) return false;
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(into, code);
    return true;
}

bool Reader::fourHexDigits(std::uint32_t& code) {
    // The subtraction can't wrap, since `at_` is at most the size. `code` must come in as zero,
    // because the digits are shifted into it.
    if (text_.size() - at_ < 4) return false;
    for (int count = 0; count < 4; ++count) {
        const int digit = hexDigit(text_[at_++]);
        if (digit < 0) return false;
        code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

bool Reader::number(Value& into) {
    const std::size_t start = at_;
    const bool negative = takes('-');
    const auto digits = [this] {
        const std::size_t first = at_;
        while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
        return at_ > first;
    };
    if (at_ == text_.size() || !isDigit(text_[at_])) return false;
    // A leading zero stands alone: "01" is read as 0, and `document` then fails on the "1".
    if (text_[at_] == '0') {
        ++at_;
    } else {
        digits();
    }
    bool integral = true;
    if (takes('.')) {
        if (!digits()) return false;
        integral = false;
    }
    if (takes('e') || takes('E')) {
        // At most one sign is taken, and it may be absent.
        if (!takes('+')) takes('-');
        if (!digits()) return false;
        integral = false;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    // An integer beyond 64 bits is read as a floating-point number, as nlohmann does.
    if (integral && negative) {
        std::int64_t integer = 0;
        if (std::from_chars(first, last, integer).ec == std::errc()) {
            into = integer;
            return true;
        }
    } else if (integral) {
        std::uint64_t integer = 0;
        if (std::from_chars(first, last, integer).ec == std::errc()) {
            into = integer;
            return true;
        }
    }
    // The copy supplies the terminating zero that `strtod_l` needs, which a view does not promise.
    const std::string token(first, last);
    const double real = ::strtod_l(token.c_str(), nullptr, cLocale());
    // A number too large for a double, such as 1e999, becomes infinite and fails the read; one too
    // small is kept as the tiny value or zero it rounds to.
    if (!std::isfinite(real)) return false;
    into = real;
    return true;
}

}  // namespace

std::optional<Value> readDocument(std::string_view text) {
    Value document;
    // On failure the partly built tree is dropped, so a caller sees a whole document or none.
    if (!Reader(text).document(document)) return std::nullopt;
    return document;
}

}  // namespace qm::json
