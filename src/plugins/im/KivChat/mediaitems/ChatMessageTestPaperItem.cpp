/*
 * Supplies the icon, label and failure colour of a test paper to the share card, and its own
 * conversion of transferred bytes into pie degrees.
 */
#include "ChatMessageTestPaperItem.h"

#include "common/RowStyle.h"

#include <limits>

using namespace KivEngine;

ChatMessageTestPaperItem::ChatMessageTestPaperItem(const ChatMsgPtr &msg, QAbstractListModel *model)
    : ChatMessageShareItem(msg, model)
{
    // Called here because virtual calls made during the base constructor would not reach this
    // class.
    analyzeMessage();
}

ChatMessageItem::ItemType ChatMessageTestPaperItem::type() const
{
    return ItemType::TestPaper;
}

QString ChatMessageTestPaperItem::iconPath() const
{
    return QStringLiteral(":/chat/images/chat/file_testPaper.svg");
}

QString ChatMessageTestPaperItem::templateText() const
{
    return tr("ID_ChatMessageTestPaper_TestPaper");
}

QColor ChatMessageTestPaperItem::failurePen() const
{
    return KivChat::RowStyle::Share::TestPaperFailure;
}

int ChatMessageTestPaperItem::progressDegrees(qint64 transferred, qint64 total) const
{
    constexpr qint64 Circle = 360;
    if (transferred <= 0)
        return 0;
    // A total below one byte a degree shows the whole circle at the first report.
    if (total < Circle || transferred >= total)
        return int(Circle);
    // Multiplying by 360 could overflow for such totals, so the total is divided first.
    if (total > std::numeric_limits<qint64>::max() / Circle)
        return int(transferred / (total / Circle));
    // The total is at least 360 here; 250 of 1000 gives 90, and 999 of 1000 rounds down to 359.
    return int(transferred * Circle / total);
}
