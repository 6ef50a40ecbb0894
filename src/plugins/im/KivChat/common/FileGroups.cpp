/*
 * Sorts file names into groups by their suffix and gives each group its icon resource. Everything
 * rests on one table, searched by suffix in fileGroup and by group in fileGroupIcon;
 * fileIconOfName chains the suffix, the lower-casing and both searches. A suffix or group without
 * a row ends at Other and the default icon.
 */
#include "FileGroups.h"

#include <QStringList>
#include <QVector>

namespace KivChat {

namespace {

struct Group
{
    FileGroup group;
    QStringList suffixes;
    const char *icon;
};

// One table for every user of file icons; the first group that holds a suffix wins.
const QVector<Group> &groups()
{
    // Built at the first call and kept. The suffixes are in lower case without the dot, and a new
    // row must follow that or fileIconOfName cannot find it.
    static const QVector<Group> table = {
        {FileGroup::Video,
         {"mp4", "3gp", "mpg", "mpeg", "3g2", "avi", "flv", "wmv", "h264", "m4v", "mj2", "mov", "ogg", "ogv", "rm",
          "qt", "vob", "webm"},
         "file_video.svg"},
        {FileGroup::Word, {"doc", "docx", "docm"}, "file_word.svg"},
        {FileGroup::Sheet, {"xls", "xlsx", "csv"}, "file_xls.svg"},
        {FileGroup::Text,
         {"txt",    "html",   "htm", "css", "js", "as", "cpp", "c",  "cc",  "cxx",   "h",   "java", "md",
          "matlab", "pascal", "pl",  "php", "py", "r",  "rb",  "ru", "sql", "swift", "rbx", "rx",   "go"},
         "file_txt.svg"},
        {FileGroup::Audio, {"mp3", "wav", "wma", "acc", "flac", "m4a", "oga", "aac", "opus"}, "file_audio.svg"},
        {FileGroup::Slides, {"ppt", "pptx", "pptm", "pptippt"}, "file_ppt.svg"},
        {FileGroup::KivSlides, {"kivppt"}, "file_kivppt.svg"},
        {FileGroup::Pdf, {"pdf"}, "file_pdf.svg"},
        {FileGroup::Image, {"jpg", "jpeg", "png", "bmp"}, "file_image.svg"},
        {FileGroup::KivFile, {"kivdt", "kivdu", "kivda", "kivdp", "kivdv", "kivlink"}, "file_kiv.svg"},
        {FileGroup::KivDb, {"kivdb"}, "file_kivdb.svg"},
        {FileGroup::Go, {"sgf"}, "file_sgf.svg"},
        {FileGroup::Chess, {"fen", "pgn"}, "file_fen.svg"},
        {FileGroup::Epub, {"epub"}, "file_epub.svg"},
        {FileGroup::KivDoc, {"kivdoc"}, "file_kivdoc.svg"},
        {FileGroup::KivVideo, {"kivmp4"}, "file_kivmp4.svg"},
    };
    return table;
}

const QString IconFolder = QStringLiteral(":/chat/images/chat/");

} // namespace

FileGroup fileGroup(const QString &suffix)
{
    if (suffix.isEmpty())
        return FileGroup::Other;
    for (const Group &group : groups()) {
        // Case counts here: "pdf" is found, "PDF" is not and ends as Other.
        if (group.suffixes.contains(suffix, Qt::CaseSensitive))
            return group.group;
    }
    return FileGroup::Other;
}

QString fileSuffix(const QString &fileName)
{
    // Only the last dot counts: "a.tar.gz" gives "gz", ".txt" gives "txt", and "name." gives an
    // empty suffix.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? fileName.mid(dot + 1) : QString();
}

QString fileGroupIcon(FileGroup group)
{
    for (const Group &entry : groups()) {
        if (entry.group == group)
            return IconFolder + QLatin1String(entry.icon);
    }
    // Other has no row in the table, so it comes here.
    return IconFolder + QStringLiteral("file_default.svg");
}

QString fileIconOfName(const QString &fileName)
{
    return fileGroupIcon(fileGroup(fileSuffix(fileName).toLower()));
}

} // namespace KivChat
