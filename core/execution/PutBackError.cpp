/*
 * Builds the errors of a refused put back and words each case, with the English text stored at
 * construction so that what() can return a pointer without building anything.
 */
#include "core/execution/PutBackError.h"

#include <type_traits>

#include "core/catalog/L.h"

namespace qm {

// message() reads value_, so value_ must stay declared before description_: members are
// initialised in declaration order.
PutBackError::PutBackError(Case value) : value_(std::move(value)), description_(message().english) {}

PutBackError PutBackError::notReady(PutBackState state) {
    Case value(std::in_place_type<NotReady>);
    std::get<NotReady>(value).state = std::move(state);
    return PutBackError(std::move(value));
}

LocalizedMessage PutBackError::message() const {
    return std::visit(
        []<class C>(const C& error) -> LocalizedMessage {
            if constexpr (std::is_same_v<C, NotReady>) {
                return LocalizedMessage::verbatim("Not put back: " + error.state.explanation().english);
            }
            if constexpr (std::is_same_v<C, OutsideAllowedRoots>)
                return L::putBack::errorOutsideAllowedRoots(error.path);
            if constexpr (std::is_same_v<C, FileSystem>) return L::putBack::errorFileSystem(error.error.message());
        },
        value_);
}

}  // namespace qm
