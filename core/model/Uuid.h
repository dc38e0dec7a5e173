#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// An identifier of 128 random bits, written as upper-case 8-4-4-4-12 hexadecimal.
class Uuid {
public:
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A new random (version 4) identifier.
    static Uuid random();
    // The identifier a canonical text names; hexadecimal digits of either case are accepted.
    static std::optional<Uuid> parse(std::string_view text);

    std::string text() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace qm

template <>
struct std::hash<qm::Uuid> {
    std::size_t operator()(const qm::Uuid& uuid) const;
};
