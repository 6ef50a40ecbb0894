#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QModelIndex>

#include <functional>

// Adding members to a class from its chat: the invitation asked for on an event row, and the
// member picker that the group page opens for it, kept on the screen for a moment so that the
// walk's picture shows it, then closed.
namespace DemoMembers {

// The class of the walk's step: the parents of 7B, owned by the user.
const KivEngine::ClusterID ParentsClass(504, KivEngine::ClusterType::Group);

// The course behind the class as the service knows it: anyone may join by its link.
void knowCourse(const KivEngine::ClusterID &id);
// The next modal dialog shows for showMs, then is cancelled; once only.
void showNextDialogFor(int showMs);
// A click on the event row's invitation link: ask(row, role) as the row asks its model.
void inviteFrom(const QModelIndex &eventRow, const std::function<void(const QModelIndex &, int)> &ask);

} // namespace DemoMembers
