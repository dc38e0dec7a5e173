/*
 * Gives each put-back state its explanation, which PutBackError and the journal's refusal records
 * also build their English text from.
 */
#include "core/execution/PutBackState.h"

#include <type_traits>

#include "core/catalog/L.h"

namespace qm {

// The visitor is compiled once for each alternative and keeps only the branch for that type. A new
// alternative needs its own branch here, or the lambda would end without returning a value.
LocalizedMessage PutBackState::explanation() const {
    return std::visit(
        []<class C>(const C& state) -> LocalizedMessage {
            if constexpr (std::is_same_v<C, Ready>) return L::putBack::explanationReady();
            if constexpr (std::is_same_v<C, BackInPlace>) return L::putBack::explanationBackInPlace();
            if constexpr (std::is_same_v<C, NotInTrash>) return L::putBack::explanationNotInTrash();
            if constexpr (std::is_same_v<C, OriginalOccupied>) return L::putBack::explanationOriginalOccupied();
            if constexpr (std::is_same_v<C, FolderMissing>) return L::putBack::explanationFolderMissing();
            if constexpr (std::is_same_v<C, UnsafeFolder>) return L::putBack::explanationUnsafeFolder(state.path);
            if constexpr (std::is_same_v<C, Changed>) return L::putBack::explanationChanged();
            if constexpr (std::is_same_v<C, Unverifiable>) return L::putBack::explanationUnverifiable();
            if constexpr (std::is_same_v<C, Unreadable>) {
                // The model's own note about a home folder it may not look at explains itself.
                if (state.message.key == L::model::putBackNotCheckedNoAccess().key) return state.message;
                // Other messages, such as the file system errors that state catches, are set
                // inside the general explanation so that the cause stays visible.
                return L::putBack::explanationUnreadable(state.message);
            }
            if constexpr (std::is_same_v<C, NotPermitted>) return L::putBack::explanationNotPermitted();
        },
        value);
}

}  // namespace qm
