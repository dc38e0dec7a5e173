/*
 * Turns the one problem held in the variant into its display text by handing each alternative,
 * with whatever reason, name or message it carries, to the matching catalog entry.
 */
#include "core/plugins/PluginBundleProblem.h"

#include "core/catalog/L.h"

namespace qm {

LocalizedMessage PluginBundleProblem::message() const {
    struct Visitor {
        LocalizedMessage operator()(const NotAFolder&) const { return L::plugins::bundleProblemNotAFolder(); }
        LocalizedMessage operator()(const Unreadable& c) const { return L::plugins::couldNotRead(c.reason); }
        LocalizedMessage operator()(const NoContents&) const { return L::plugins::bundleProblemNoContents(); }
        LocalizedMessage operator()(const InfoPlist& c) const { return L::plugins::bundleProblemInfoPlist(c.message); }
        LocalizedMessage operator()(const NoExecutableNamed&) const { return L::plugins::bundleProblemNoExecutable(); }
        LocalizedMessage operator()(const UnsafeExecutableName& c) const {
            return L::plugins::bundleProblemUnsafeExecutable(c.name);
        }
        LocalizedMessage operator()(const Executable& c) const {
            return L::plugins::bundleProblemExecutable(c.message);
        }
    };
    // The visitor has an overload for each alternative and no generic fallback, so an alternative
    // added to the variant without one here fails to compile.
    return std::visit(Visitor{}, value);
}

}  // namespace qm
