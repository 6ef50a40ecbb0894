/*
 * Fills one picture name into the style rules of three states: min gives min_normal.svg at rest,
 * min_hover.svg under the pointer and min_pressed.svg while pressed. A single arg call replaces
 * each %1.
 */
#include "common/WindowButtonStyle.h"

namespace KivChat {

QString windowButtonStyle(const QString &images)
{
    return QStringLiteral("QPushButton{background: transparent; border: none; "
                          "image: url(':/im/images/MainWindow/%1_normal.svg');}"
                          "QPushButton:hover{image: url(':/im/images/MainWindow/%1_hover.svg');}"
                          "QPushButton:pressed{image: url(':/im/images/MainWindow/%1_pressed.svg');}")
        .arg(images);
}

} // namespace KivChat
