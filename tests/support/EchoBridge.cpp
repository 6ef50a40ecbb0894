/*
 * Records the request, runs the page's callback, then returns the capitals.
 */
#include "EchoBridge.h"

QString EchoBridge::echo(const QString &requestData, const QString &callback)
{
    heard << requestData;
    callJs(callback, requestData);
    return requestData.toUpper();
}
