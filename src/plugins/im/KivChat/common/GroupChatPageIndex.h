#pragma once

// The pages of a group conversation page, which are also the tab item stored per conversation
// in the engines; the page hands the one shown to its message view (ChatMsgView::setActiveItem).
enum class GroupChatPageIndex : int {
    Chat = 0,
    Homework = 1,
    Exam = 2,
    CourseDetail = 3,
    LmsCourse = 4,
    Score = 5,
    ClassFiles = 6,
    Homepage = 7,
    TeachingPlan = 8
};
