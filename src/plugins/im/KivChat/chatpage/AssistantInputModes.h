#pragma once

#include "kivchat_export.h"

#include <QMap>
#include <QString>

// The input mode each user last chose in assistant conversations (1 the menu bar, 2 the
// composer), for the page's lifetime. Every change rewrites the setting "AIbot" whole: a compact
// JSON array of {"uid": "<decimal id>", "mode": n} in ascending user id. Nothing reads it back;
// a conversation always opens in the mode its kind gives.
class KIVCHAT_EXPORT AssistantInputModes
{
public:
    static constexpr int MenuBar = 1;
    static constexpr int Composer = 2;

    void set(quint64 uid, int mode);
    int mode(quint64 uid) const { return m_modes.value(uid, 0); }
    // The text stored under "AIbot".
    QString toJson() const;

private:
    QMap<quint64, int> m_modes;
};
