/*
 * Translates emoji codes to pictures and back for three language tables. The constructor fills one
 * list of emotes in display order, and the code and path maps hold positions in that list rather
 * than copies, so a lookup goes from map to position to emote. The locale arrives with each call
 * and tableFor turns it into a table; none is remembered between calls. After construction the
 * methods here only read.
 */
#include "EmoteManager.h"

EmoteManager *EmoteManager::instance()
{
    static EmoteManager manager;
    return &manager;
}

EmoteManager::EmoteManager()
{
    struct Row
    {
        const char *en;
        const char *zhCN;
        const char *zhTW;
    };
    // Display order of the picker; picture n is ":/emoji/images/emoji/<n>.svg".
    static const Row rows[] = {
        {"[smile]", "[微笑]", "[微笑]"},     {"[grin]", "[呲牙]", "[齜牙]"}, {"[laugh]", "[大笑]", "[大笑]"},
        {"[wink]", "[眨眼]", "[眨眼]"},      {"[cry]", "[大哭]", "[大哭]"},  {"[angry]", "[发怒]", "[發怒]"},
        {"[surprised]", "[惊讶]", "[驚訝]"}, {"[cool]", "[酷]", "[酷]"},     {"[thumbsup]", "[强]", "[強]"},
        {"[heart]", "[爱心]", "[愛心]"},     {"[rose]", "[玫瑰]", "[玫瑰]"}, {"[ok]", "[OK]", "[OK]"},
        {"[sweat]", "[流汗]", "[流汗]"},     {"[sleepy]", "[困]", "[睏]"},   {"[blush]", "[脸红]", "[臉紅]"},
        {"[shy]", "[害羞]", "[害羞]"},       {"[kiss]", "[亲亲]", "[親親]"}, {"[tongue]", "[调皮]", "[調皮]"},
        {"[sad]", "[难过]", "[難過]"},       {"[scream]", "[惊恐]", "[驚恐]"}, {"[think]", "[思考]", "[思考]"},
        {"[clap]", "[鼓掌]", "[鼓掌]"},      {"[pray]", "[合十]", "[合十]"}, {"[muscle]", "[加油]", "[加油]"},
        {"[party]", "[庆祝]", "[慶祝]"},     {"[star]", "[星星]", "[星星]"}, {"[sun]", "[太阳]", "[太陽]"},
        {"[moon]", "[月亮]", "[月亮]"},      {"[cake]", "[蛋糕]", "[蛋糕]"}, {"[coffee]", "[咖啡]", "[咖啡]"},
        {"[gift]", "[礼物]", "[禮物]"},      {"[bulb]", "[灯泡]", "[燈泡]"}, {"[book]", "[书本]", "[書本]"},
        {"[pencil]", "[铅笔]", "[鉛筆]"},    {"[bell]", "[铃铛]", "[鈴鐺]"}, {"[flower]", "[花朵]", "[花朵]"},
        {"[apple]", "[苹果]", "[蘋果]"},     {"[music]", "[音乐]", "[音樂]"}, {"[fire]", "[火]", "[火]"},
        {"[hundred]", "[满分]", "[滿分]"},   {"[eyes]", "[看]", "[看]"},     {"[handshake]", "[握手]", "[握手]"},
        {"[victory]", "[胜利]", "[勝利]"},   {"[yawn]", "[哈欠]", "[哈欠]"}, {"[dizzy]", "[晕]", "[暈]"},
    };
    // Counted up before use, so picture numbers start at 1: "[smile]" gets 1.svg and "[dizzy]",
    // the last row, 45.svg. Inserting a row in the middle shifts the pictures of the rows after
    // it.
    int n = 0;
    for (const Row &row : rows) {
        Emote emote;
        emote.path = QStringLiteral(":/emoji/images/emoji/%1.svg").arg(++n);
        emote.codes[English] = QString::fromUtf8(row.en);
        emote.codes[SimplifiedChinese] = QString::fromUtf8(row.zhCN);
        emote.codes[TraditionalChinese] = QString::fromUtf8(row.zhTW);
        // The size before the append is the position this emote is about to take (0 for
        // "[smile]"), so the append has to stay last. A code repeated within one table would lead
        // to the later row.
        for (int t = 0; t < 3; ++t)
            m_byCode[t].insert(emote.codes[t], m_emotes.size());
        m_byPath.insert(emote.path, m_emotes.size());
        m_emotes.append(emote);
    }
}

QSize EmoteManager::emojiSize(EmojiSize kind)
{
    switch (kind) {
    case Normal:
        return QSize(20, 20);
    case Large:
        return QSize(28, 28);
    case Small:
        return QSize(16, 16);
    }
    // A value outside the enum gets Normal's size.
    return QSize(20, 20);
}

EmoteManager::Table EmoteManager::tableFor(const QLocale &locale)
{
    if (locale.language() != QLocale::Chinese)
        return English;
    // Place counts even against script: a simplified-script locale of Hong Kong gets the
    // traditional table.
    if (locale.script() == QLocale::TraditionalChineseScript || locale.country() == QLocale::Taiwan
        || locale.country() == QLocale::HongKong || locale.country() == QLocale::Macau)
        return TraditionalChinese;
    return SimplifiedChinese;
}

QString EmoteManager::getPathByShort(const QString &code, const QLocale &locale) const
{
    // Just this table is searched, so "[微笑]" finds nothing under an English locale.
    const auto &table = m_byCode[tableFor(locale)];
    const auto it = table.constFind(code);
    return it == table.constEnd() ? QString() : m_emotes.at(it.value()).path;
}

QString EmoteManager::getShortByPath(const QString &path, const QLocale &locale) const
{
    const auto it = m_byPath.constFind(path);
    return it == m_byPath.constEnd() ? QString() : m_emotes.at(it.value()).codes[tableFor(locale)];
}

QMap<QString, QString> EmoteManager::getEmotes(const QLocale &locale) const
{
    const Table table = tableFor(locale);
    // The map sorts by code, so display order is lost here; toPaths keeps it.
    QMap<QString, QString> emotes;
    for (const Emote &emote : m_emotes)
        emotes.insert(emote.codes[table], emote.path);
    return emotes;
}

QStringList EmoteManager::toPaths(const QLocale &locale) const
{
    Q_UNUSED(locale) // every table shows the same pictures in the same order
    QStringList paths;
    for (const Emote &emote : m_emotes)
        paths.append(emote.path);
    return paths;
}
