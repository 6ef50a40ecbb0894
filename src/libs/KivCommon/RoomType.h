#pragma once

#include <QMetaType>

// The kind of classroom the host is asked to start or join. Values are the host's: never
// renumber.
enum class RoomType : int {
    LocalRecording = 2,  // the local recording classroom
    Lesson = 3,          // a lesson's classroom (also meetings and trial classes)
    TemporaryGroup = 4,  // a temporary classroom started from a group
    TemporaryPrivate = 5 // a temporary classroom started from a one-to-one conversation
};
Q_DECLARE_METATYPE(RoomType)
