/*
 * Turns the command line into a ShellOptions value in one pass from left to right. Each option
 * sets its own field, so a repeated option overwrites what it set before. A bad argument throws
 * out of the loop, and no partly filled options reach the caller.
 */
#include "app/ui/shell/ShellOptions.h"

#include <map>
#include <stdexcept>

namespace qm {

std::optional<SidebarItem> ShellOptions::pageNamed(const std::string& name) {
    static const std::map<std::string, SidebarItem> pages{
        {"review", SidebarItem::overview},       {"plugins", SidebarItem::pluginCleaner},
        {"protection", SidebarItem::protection}, {"scope", SidebarItem::scope},
        {"reports", SidebarItem::reports},       {"language", SidebarItem::language},
        {"putback", SidebarItem::putBack},       {"spotlight", SidebarItem::spotlight},
    };
    const auto found = pages.find(name);
    if (found == pages.end()) return std::nullopt;
    return found->second;
}

ShellOptions ShellOptions::parse(const std::vector<std::string>& arguments) {
    ShellOptions options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // Takes the argument after the option and moves `index` onto it, so the loop does not read
        // it as an option. For {"--home", "/tmp/h"}, `index` goes from 0 to 1 here and the loop
        // then ends at 2.
        const auto value = [&]() -> const std::string& {
            if (index + 1 >= arguments.size()) throw std::invalid_argument(argument + " needs a value");
            return arguments[++index];
        };
        if (argument == "--version") {
            options.version = true;
        } else if (argument == "--home") {
            const std::string& home = value();
            // The empty check comes first because front() on an empty string is undefined.
            if (home.empty() || home.front() != '/') throw std::invalid_argument("--home needs an absolute path");
            options.home = home;
        } else if (argument == "--page") {
            const std::string& name = value();
            options.openPlan = name == "plan";
            // Both fields are set anew, so "--page plan --page scope" ends on scope with no plan
            // to open.
            options.page = options.openPlan ? SidebarItem::overview : pageNamed(name);
            if (!options.page) throw std::invalid_argument("no page named " + name);
        } else if (argument == "--screenshot") {
            options.screenshot = value();
        } else if (argument == "--quit-when-shown") {
            options.quitWhenShown = true;
        } else {
            throw std::invalid_argument("unknown option " + argument);
        }
    }
    return options;
}

}  // namespace qm
