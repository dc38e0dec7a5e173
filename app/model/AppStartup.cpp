/*
 * Turns the building of the services and the model into either a ready model or a failure to show.
 * The builder and the model's constructor run in one try block, so an exception from either
 * reaches the same handler. That handler keeps the exception as a pointer, and the helpers here
 * rethrow it to sort it by type. The summary goes to both the log and the failure, while the
 * message and the advice go only into the failure.
 */
#include "app/model/AppStartup.h"

#include <cxxabi.h>
#include <cerrno>
#include <typeinfo>

#include "app/model/AppModel.h"
#include "core/catalog/L.h"
#include "core/fs/FileSystemError.h"
#include "core/system/UserEnvironmentError.h"

namespace qm::AppStartup {

namespace {

// The case of a file-system error and, where one stands behind it, its errno.
struct FileSystemCause {
    std::pair<const char*, int> operator()(const FileSystemError::NotFound&) const { return {"notFound", ENOENT}; }
    std::pair<const char*, int> operator()(const FileSystemError::AccessDenied&) const {
        return {"accessDenied", EACCES};
    }
    std::pair<const char*, int> operator()(const FileSystemError::NotADirectory&) const {
        return {"notADirectory", ENOTDIR};
    }
    std::pair<const char*, int> operator()(const FileSystemError::IsSymlink&) const { return {"isSymlink", ELOOP}; }
    std::pair<const char*, int> operator()(const FileSystemError::CrossDevice&) const { return {"crossDevice", EXDEV}; }
    // A code of 0 says that no errno stands behind the case, and errorSummary then leaves the
    // errno out.
    std::pair<const char*, int> operator()(const FileSystemError::IdentityMismatch&) const {
        return {"identityMismatch", 0};
    }
    std::pair<const char*, int> operator()(const FileSystemError::Posix& error) const { return {"posix", error.code}; }
    std::pair<const char*, int> operator()(const FileSystemError::CloudPlaceholder&) const {
        return {"cloudPlaceholder", 0};
    }
    std::pair<const char*, int> operator()(const FileSystemError::InvalidPath&) const { return {"invalidPath", 0}; }
    std::pair<const char*, int> operator()(const FileSystemError::StrayEntry&) const { return {"strayEntry", 0}; }
    // Both full-volume cases carry ENOSPC, so only the name tells them apart in a summary.
    std::pair<const char*, int> operator()(const FileSystemError::VolumeFullForTrash&) const {
        return {"volumeFullForTrash", ENOSPC};
    }
    std::pair<const char*, int> operator()(const FileSystemError::VolumeFullFilesInUse&) const {
        return {"volumeFullFilesInUse", ENOSPC};
    }
};

// What to do about a data folder that cannot be opened, for the folder the error names.
std::optional<LocalizedMessage> dataFolderAdvice(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the stored error gets its type back; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const FileSystemError& fileSystem) {
        // One generic lambda serves the whole variant, so each case needs a `path` member of the
        // same type, or this stops compiling.
        return L::app::dataFolderAdvice(std::visit([](const auto& cause) { return cause.path; }, fileSystem.value()));
    } catch (...) {
        return std::nullopt;
    }
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. On failure the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

const LocalizedMessage& dataFolderMessage() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const LocalizedMessage message =
        LocalizedMessage::verbatim("Tide Well could not open its data folder. See Console for details.");
    return message;
}

std::string errorSummary(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const UserEnvironmentError& user) {
        return user.caseName();
    } catch (const FileSystemError& fileSystem) {
        // On Linux NotFound gives "FileSystemError.notFound (errno 2)", while IdentityMismatch
        // gives just "FileSystemError.identityMismatch".
        const auto [name, code] = std::visit(FileSystemCause{}, fileSystem.value());
        std::string summary = std::string("FileSystemError.") + name;
        if (code != 0) summary += " (errno " + std::to_string(code) + ")";
        return summary;
    } catch (const std::exception& other) {
        // typeid of the reference gives the thrown object's dynamic type; its what() text is left
        // out, as it may name a path.
        return typeName(typeid(other));
    } catch (...) {
        return "unknown error";
    }
}

Outcome make(const std::function<Dependencies()>& build, LogSink& log) {
    try {
        auto model = std::make_unique<AppModel>(build());
        log.write(LogSink::Level::standard, "Model ready.");
        return model;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        bool noUser = false;
        try {
            std::rethrow_exception(error);
        } catch (const UserEnvironmentError&) {
            noUser = true;
        } catch (...) {
        }
        Failure failure{noUser ? L::app::noUserMessage() : dataFolderMessage(), errorSummary(error),
                        noUser ? std::nullopt : dataFolderAdvice(error)};
        log.write(LogSink::Level::error, "Model could not start: " + failure.summary + ". Detail: <private>");
        return failure;
    }
}

}  // namespace qm::AppStartup
