/*
 * Finds the folder of the library that contains the given address, loads the named module from
 * there and returns the requested function.
 */
#include "SideModule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

#include <dlfcn.h>

QFunctionPointer SideModule::resolve(const void *besideAddress, const QString &fileName, const char *symbol)
{
    Dl_info info{};
    // When the address belongs to no known library, the bare file name leaves the search to the
    // system's loader.
    const QString path = dladdr(besideAddress, &info) && info.dli_fname
                             ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).dir().filePath(fileName)
                             : fileName;
    // Never unloaded: what the module made may live until the process ends.
    QLibrary module(path);
    const QFunctionPointer function = module.resolve(symbol);
    if (!function)
        qWarning() << "a module does not load:" << fileName << symbol << module.errorString();
    return function;
}
