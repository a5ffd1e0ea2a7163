#pragma once
// Language files: a credit line, then entries of three lines (key, text, hint) that name a
// control by its window tag and name ("[F1]sSpeedButton1") and give its caption and hint;
// and the template of the program's own texts ("english.txt") from which they are made.
// Reading, matching and writing are plain text work; applying the texts to controls is the
// interface's part.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace vistrel::i18n {

// The tags that the template writes before a caption and a hint. The reader drops the first
// kTagLength characters of text and hint lines without looking at them.
inline constexpr char kTextTag[] = "[TEXT]";
inline constexpr char kHintTag[] = "[HINT]";
inline constexpr int kTagLength = 6;
// Captions and hints are cut to this many characters.
inline constexpr int kMaxTextLength = 255;
// A language file larger than this is refused as unreadable: real ones are a few kilobytes.
inline constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
// The file name of the template, written into the current working folder.
inline constexpr char kTemplateFile[] = "english.txt";
inline constexpr char kExtension[] = ".ini";
// The language used when the setting holds none.
inline constexpr char kFallbackLanguage[] = "english";

// Splits 8-bit text into lines: a line ends at CR LF, a lone CR or a lone LF; a NUL byte ends
// the text. A final line without an ending counts; an ending at the very end adds no empty
// line, so empty text has no lines.
std::vector<QByteArray> splitLines(QByteArrayView bytes);
// splitLines, each line decoded from windows-1250.
QStringList decodeLines(QByteArrayView bytes);

// A text or hint line's text: from its 7th character on, at most 255 characters.
QString entryText(const QString& line);

// A control that may take texts: its key (window tag + name) and which texts it has.
struct TextTarget {
    QString key;
    bool hasCaption = true;
    bool hasHint = true;
};
enum class Field { Caption, Hint };
struct TextChange {
    std::size_t target; // index into the targets
    Field field;
    QString text;
};
struct TextPlan {
    std::vector<TextChange> changes; // in the order they are applied
    // False when a key line lacked a line it needed: applying stops there, and the changes
    // before it stand.
    bool complete = true;
};
// For every target in order, for every line that equals its key (letter case significant),
// in file order: its caption from the next line (when it has one) and its hint from the line
// after that (when it has one). Every occurrence is applied, so the last one wins.
TextPlan planTexts(const QStringList& lines, const std::vector<TextTarget>& targets);

// One entry of the template.
struct TemplateEntry {
    QString key;
    QString caption;
    QString hint;
};
// The template's lines: for each entry its key, "[TEXT]" + caption and "[HINT]" + hint.
QStringList templateLines(const std::vector<TemplateEntry>& entries);
// The lines encoded in windows-1250, each ended by CR LF.
QByteArray encodeLines(const QStringList& lines);
// Writes encodeLines(templateLines(entries)) to path, replacing a regular file of that name
// without following a symlink there; throws Error on failure.
void writeTemplate(const QString& path, const std::vector<TemplateEntry>& entries);

// The language folders: every candidate that exists, in order, each candidate being a path
// whose last part (the folder's name, "Language") is matched without regard to letter case
// ("language" will do). Candidates go from the most specific (the user's own folder or the
// program folder) to the installed data folders; their files are merged by name, the first
// folder holding a name giving its file.
QStringList languageFolders(const QStringList& candidates);
// The first of languageFolders(); empty when none exists.
QString languageFolder(const QStringList& candidates);
// The path of the language's file: "<language>.ini" in the first language folder holding it,
// the name matched without regard to letter case (an exact match preferred). Empty when no
// regular file of that name exists or the name is no plain file name.
QString findLanguageFile(const QStringList& candidates, const QString& language);

enum class ReadStatus { Missing, Unreadable, Read };
struct LanguageText {
    ReadStatus status = ReadStatus::Missing;
    QStringList lines;
    QString reason; // why the file could not be read
};
// Reads a language file byte for byte. A path that names nothing (or a folder) is Missing;
// one that names something other than a regular file, cannot be opened or read, or is larger
// than kMaxFileSize is Unreadable.
LanguageText readLanguageFile(const QString& path);

// The Language menu's entries: every entry of the language folders (files and folders alike),
// sorted by name regardless of letter case, each with every ".ini" removed regardless of
// letter case.
QStringList menuLanguages(const QStringList& candidates);
// The options window's list: the files whose names end in ".ini" regardless of letter case,
// sorted by name regardless of letter case, each with every ".ini" removed in exactly that letter case (a
// file "German.INI" is listed as "German.INI").
QStringList listedLanguages(const QStringList& candidates);

} // namespace vistrel::i18n
