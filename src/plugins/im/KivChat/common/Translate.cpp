/*
 * Looks an id up in Qt's translators under one fixed context; an id without a translation comes
 * back as it is.
 */
#include "Translate.h"

#include <QCoreApplication>

namespace KivChat {

QString trId(const char *id)
{
    return QCoreApplication::translate("KivChat", id);
}

} // namespace KivChat
