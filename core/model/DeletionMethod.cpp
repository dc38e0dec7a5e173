/*
 * Answers what a removal method is called and whether it removes at once, judging only by which
 * alternative its variant holds. The title comes from a visitor with one overload per alternative.
 */
#include "core/model/DeletionMethod.h"

#include "core/catalog/L.h"

namespace qm {
namespace {

namespace titles = L::core::model;

// There is no catch-all overload, so an alternative added to the variant without a title here
// fails to compile instead of showing a wrong one. The parameters are unnamed because no title
// uses the identifier inside.
struct TitleOf {
    LocalizedMessage operator()(const DeletionMethod::MoveToTrash&) const {
        return titles::deletionMethodMoveToTrash();
    }
    LocalizedMessage operator()(const DeletionMethod::PermanentDelete&) const {
        return titles::deletionMethodPermanentDelete();
    }
    LocalizedMessage operator()(const DeletionMethod::PrivilegedDelete&) const {
        return titles::deletionMethodPrivilegedDelete();
    }
    LocalizedMessage operator()(const DeletionMethod::DockerRemoveContainer&) const {
        return titles::deletionMethodDockerRemoveContainer();
    }
    LocalizedMessage operator()(const DeletionMethod::DockerRemoveImage&) const {
        return titles::deletionMethodDockerRemoveImage();
    }
    LocalizedMessage operator()(const DeletionMethod::DockerRemoveVolume&) const {
        return titles::deletionMethodDockerRemoveVolume();
    }
    LocalizedMessage operator()(const DeletionMethod::DockerRemoveBuildCache&) const {
        return titles::deletionMethodDockerRemoveBuildCache();
    }
    LocalizedMessage operator()(const DeletionMethod::SimulatorDelete&) const {
        return titles::deletionMethodSimulatorDelete();
    }
    LocalizedMessage operator()(const DeletionMethod::SimulatorRuntimeDelete&) const {
        return titles::deletionMethodSimulatorRuntimeDelete();
    }
    LocalizedMessage operator()(const DeletionMethod::EmptyTrash&) const { return titles::deletionMethodEmptyTrash(); }
};

}  // namespace

LocalizedMessage DeletionMethod::title() const { return std::visit(TitleOf{}, value); }

// Tests for the single exception, so a newly added method counts as immediate unless it is named
// here as well.
bool DeletionMethod::removesImmediately() const { return !std::holds_alternative<MoveToTrash>(value); }

}  // namespace qm
