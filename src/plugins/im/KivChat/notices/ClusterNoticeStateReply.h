#pragma once

#include "kivchat_export.h"

#include <QByteArray>
#include <QJsonObject>

#include <vector>

// What the chat's notice cards read of the service, as outside input: the counts and recipient
// lists of a details reply's "data", and the counts a push of the service carries. A value of
// the wrong kind reads as absent; nothing here trusts the service's numbers to be sane.
class KIVCHAT_EXPORT ClusterNoticeStateReply
{
public:
    // The state of a notice in a details reply. -1 for a number the reply does not give.
    struct Details
    {
        int isConfirm = -1;    // "is_confim": 0 to confirm, 1 read-only
        int confirmTotal = -1; // "confim_total"
        int total = -1;        // "total"
        std::vector<quint64> confirmUids;   // "confim_list", entries that are no uid left out
        std::vector<quint64> unconfirmUids; // "unconfim_list"
        bool listed = false;                // either list is there (an array, maybe empty)
    };
    static Details readDetails(const QJsonObject &data);

    // The errno of a confirmation the service had already: the notice is confirmed.
    static constexpr int AlreadyConfirmed = 400200;
    // The people a details reply lists, as the details window shows and the card counts them:
    // each once, in the reply's order; one listed in both lists has confirmed.
    struct People
    {
        std::vector<quint64> confirmed;
        std::vector<quint64> unconfirmed;
    };
    static People listedPeople(const Details &details);

    // The push of a notice's counts: tag 11, option 2.
    static constexpr int NoticeInformTag = 11;
    static constexpr int CountsOption = 2;
    struct Push
    {
        bool isObject = false; // the appendix is the text of a JSON object
        int option = -1;
        quint64 contentId = 0; // 0: none given
        bool hasCounts = false; // both counts are whole numbers from 0 up
        int confirmNum = 0;
        int total = 0;
    };
    static Push readPush(const QByteArray &appendix);

    // A whole number from 0 up within int, as a JSON number; -1 for anything else.
    static int readCount(const QJsonValue &value);
    // A JSON number as int when it is a whole number within int; fallback for anything else.
    static int readInt(const QJsonValue &value, int fallback);
};
