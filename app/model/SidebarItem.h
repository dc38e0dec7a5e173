#pragma once

#include <array>

namespace qm {

// The screens of the main window, in the sidebar's order.
enum class SidebarItem { overview, pluginCleaner, protection, scope, reports, language, putBack, spotlight };

inline constexpr std::array<SidebarItem, 8> allSidebarItems{
    SidebarItem::overview, SidebarItem::pluginCleaner, SidebarItem::protection, SidebarItem::scope,
    SidebarItem::reports,  SidebarItem::language,      SidebarItem::putBack,    SidebarItem::spotlight};

}  // namespace qm
