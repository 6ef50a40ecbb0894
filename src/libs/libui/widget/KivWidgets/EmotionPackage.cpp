/*
 * Loads the cover from its stored path, or gives a null pixmap for an empty one.
 */
#include "EmotionPackage.h"

QPixmap EmotionPackage::cover() const
{
    return m_coverPath.isEmpty() ? QPixmap() : QPixmap(m_coverPath);
}
