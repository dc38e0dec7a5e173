#pragma once

#include <string_view>

namespace qm {

// Where help sends a reader who needs a person: the support mailbox, and the privacy policy page.
inline constexpr std::string_view helpSupportAddress = "support@norvale.dev";
inline constexpr std::string_view privacyPolicyURL = "https://norvale.dev/tide-well/privacy";

// The contact block's two buttons, which the search finds as the block shows them.
inline constexpr std::string_view helpCopyAddressTitle = "Copy Email Address";
inline constexpr std::string_view helpEmailSupportTitle = "Email Support";

}  // namespace qm
