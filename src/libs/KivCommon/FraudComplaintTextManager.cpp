/*
 * Holds one replaceable warning text for the whole process, starting from a built-in default.
 */
#include "FraudComplaintTextManager.h"

#include <KivCommonEngine/StandIn.h>

namespace {

// What the service sends until it has sent something else.
QString defaultText()
{
    return QString::fromUtf8("\xe8\xaf\xb7\xe8\xb0\xa8\xe9\x98\xb2\xe8\xaf\x88\xe9\xaa\x97\xef\xbc\x9a"
                             "\xe4\xb8\x8d\xe8\xa6\x81\xe5\x90\x91\xe9\x99\x8c\xe7\x94\x9f\xe4\xba\xba"
                             "\xe8\xbd\xac\xe8\xb4\xa6\xe6\x88\x96\xe6\x8f\x90\xe4\xbe\x9b\xe9\xaa\x8c"
                             "\xe8\xaf\x81\xe7\xa0\x81\xe3\x80\x82");
}

} // namespace

FraudComplaintTextManager *FraudComplaintTextManager::instance()
{
    static FraudComplaintTextManager *manager = new FraudComplaintTextManager;
    return manager;
}

FraudComplaintTextManager::FraudComplaintTextManager(QObject *parent)
    : QObject(parent)
    , m_text(defaultText())
{
    StandIn::adopt(this, [this]() { reset(); });
}

// Emits nothing: whoever shows the text has to ask for it again.
void FraudComplaintTextManager::reset()
{
    m_text = defaultText();
}
