/*
 * Installs the program in a freedesktop desktop under the user's XDG folders: desktop entries, a
 * MIME type package for each report extension, and the default-application lines of mimeapps.list.
 * The path helpers build every location from QStandardPaths, and writes go through makeFolderOf
 * and writeFileAtomically, so the folder exists before a file is replaced whole.
 * WriteFileTypeAssociation runs its steps in a fixed order: MIME package, database rebuild, hidden
 * opener entry, then mimeapps.list. RemoveFileTypeAssociation undoes them in the same order.
 * mimeapps.list and desktop entries are read and edited as text, line by line, through parseLine
 * and withoutKey, so lines of other keys and groups stay as they were.
 */
#include "platform/DesktopEntries.h"
#include "platform/SystemReason.h"
#include "platform/AtomicFile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// kDefaults and kAdded are the two mimeapps.list groups that updateMimeApps changes for each
// extension. kEntryGroup lets DesktopEntryValue read .desktop files with the same key=value
// reader.
const QString kEntryGroup = QStringLiteral("Desktop Entry");
const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");

// Appends '/' only when it is missing, so callers can add file names directly. An empty location
// becomes "/".
QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString dataHome()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString mimeAppsList()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
           + QStringLiteral("mimeapps.list");
}

QString mimeDir()
{
    return dataHome() + QStringLiteral("mime");
}

// The extension is lowercased, so "RAP" and "rap" map to one package file in the packages folder
// that update-mime-database reads.
QString mimePackage(const QString& extension)
{
    return mimeDir() + QStringLiteral("/packages/tolvidar-") + extension.toLower() + QStringLiteral(".xml");
}

QString openerFile(const QString& extension)
{
    return DesktopFolderPath(DesktopFolder::Applications) + ReportOpenerId(extension);
}

// mkpath also succeeds when the folder already exists, so this throws only when the folder cannot
// be made.
void makeFolderOf(const QString& fileName)
{
    const QString dir = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(dir))
        throw FileWriteError(fileName, QStringLiteral("nie można utworzyć folderu %1").arg(dir));
}

// A missing or unreadable file reads as empty text, which the mimeapps helpers treat as a file
// with no groups. The first association therefore creates mimeapps.list from nothing.
QString readText(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A missing file is not an error; only a failed removal of an existing file throws. This lets
// RemoveFileTypeAssociation run again after an earlier partial removal.
void removeFile(const QString& fileName)
{
    QFile f(fileName);
    if (f.exists() && !f.remove())
        throw FileWriteError(fileName, platform::SystemReason(f.errorString()));
}

// A desktop-entry string value: backslashes, line breaks and tabs escaped.
QString escapeValue(const QString& value)
{
    QString out;
    // Spaces are left as they are. Example: "C:\dir" followed by a newline becomes "C:\\dir\n",
    // written as literal backslashes.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A lone backslash at the end is kept literally. "\s" gives a space. Any other escaped
        // character is kept without its backslash, so "\\" gives "\" and "\;" gives ";".
        if (value.at(i) != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value.at(i);
            continue;
        }
        switch (value.at(++i).unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        default: out += value.at(i);
        }
    }
    return out;
}

// The MIME database of the user's data folder is rebuilt from its packages.
void updateMimeDatabase()
{
    // Waits up to 10 s for the tool to start and 60 s for it to finish. A timeout, a crash or a
    // nonzero exit code all throw FileWriteError naming the MIME folder, with the tool's stderr as
    // the reason when it printed any.
    QProcess p;
    p.start(QStringLiteral("update-mime-database"), {mimeDir()});
    if (!p.waitForStarted(10000))
        throw FileWriteError(mimeDir(), QStringLiteral("update-mime-database: ") + p.errorString());
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        throw FileWriteError(mimeDir(),
                             QStringLiteral("update-mime-database: ") + (reason.isEmpty() ? p.errorString() : reason));
    }
}

// The result of parseLine for one line: a header gives its own group name, and any other line
// keeps the group it is passed.
struct Line {
    QString group; // the group the line belongs to
    QString key;   // empty for headers, comments and blank lines
};

Line parseLine(const QString& line, const QString& group)
{
    // Headers are recognised after trimming. A key ends at the first '=', so values may themselves
    // contain '=': " Foo = a=b " gives key "Foo". Blank lines, '#' comments and lines without '='
    // give an empty key.
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return {t.mid(1, t.size() - 2), {}};
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')) || !t.contains(QLatin1Char('=')))
        return {group, {}};
    return {group, t.left(t.indexOf(QLatin1Char('='))).trimmed()};
}

// The lines without the key's line in the group; the index where a new line of the group goes.
QStringList withoutKey(const QString& text, const QString& group, const QString& key, qsizetype* insertAt,
                       bool* groupFound)
{
    // The empty item that a final newline leaves is dropped. The callers' join plus "\n" then
    // reproduces one final newline instead of adding a blank line each time.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList out;
    QString current;
    *groupFound = false;
    *insertAt = -1;
    for (const QString& line : lines) {
        const Line l = parseLine(line, current);
        // A line that changes the current group is a header. insertAt is set right after the
        // wanted group's header, then after each later non-blank line of that group. For
        // "[A]\nx=1\n\n[B]" with group A it ends at 2, so a new key lands after x=1 and before the
        // blank line.
        const bool header = l.key.isEmpty() && l.group != current;
        current = l.group;
        if (header && current == group) {
            *groupFound = true;
            out << line;
            *insertAt = out.size();
            continue;
        }
        // Every line of the key inside the group is dropped, in each occurrence of the group, so
        // SetMimeAppsValue leaves the key only once.
        if (current == group && l.key == key)
            continue;
        out << line;
        if (current == group && !line.trimmed().isEmpty())
            *insertAt = out.size();
    }
    return out;
}

void writeText(const QString& fileName, const QString& text, std::optional<QFileDevice::Permissions> permissions = {})
{
    makeFolderOf(fileName);
    writeFileAtomically(fileName, text.toUtf8(), permissions);
}

// Sets or removes the extension's lines in both groups of mimeapps.list.
void updateMimeApps(const QString& extension, bool set)
{
    // readText gives empty text for a missing file, and before keeps the original for the change
    // check below.
    const QString file = mimeAppsList();
    const QString before = readText(file);
    const QString mime = ReportMimeType(extension);
    const QString id = ReportOpenerId(extension);
    QString text = before;
    if (set) {
        // Both lines are replaced whole, not merged. The Added Associations value becomes our id
        // alone, closed by ';' as a list.
        text = SetMimeAppsValue(text, kDefaults, mime, id);
        text = SetMimeAppsValue(text, kAdded, mime, id + QLatin1Char(';'));
    } else {
        text = RemoveMimeAppsValue(text, kDefaults, mime);
        text = RemoveMimeAppsValue(text, kAdded, mime);
    }
    // The file is written only when the text changed. Removing an association that is not there
    // leaves mimeapps.list untouched, and does not create it.
    if (text != before)
        writeText(file, text);
}

} // namespace

// Programs is a subfolder of Applications, so it appears inside the applications menu. The final
// return is reached only for a value outside the enum.
QString DesktopFolderPath(DesktopFolder folder)
{
    switch (folder) {
    case DesktopFolder::Desktop: return withSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    case DesktopFolder::Applications: return dataHome() + QStringLiteral("applications/");
    case DesktopFolder::Programs: return dataHome() + QStringLiteral("applications/PELWARTH/");
    }
    return {};
}

QString QuoteExecArgument(const QString& argument)
{
    // An empty argument is quoted so that it survives as an empty word rather than vanishing from
    // the line.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote) {
        out += QLatin1Char('"');
        for (const QChar c : argument) {
            // Inside the double quotes only these four characters take a backslash; every other
            // reserved character is protected by the quotes.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    } else {
        out = argument;
    }
    // Two layers follow: % is doubled so it is not read as a field code, then escapeValue escapes
    // the string for the desktop entry. Example: a\b c becomes "a\\b c", and after escapeValue
    // "a\\\\b c".
    return escapeValue(out.replace(QLatin1Char('%'), QStringLiteral("%%")));
}

QString ExecLine(const QString& program, const QStringList& fieldCodes)
{
    // Field codes are appended without quoting so that %f and similar codes keep their meaning.
    return (QStringList{QuoteExecArgument(program)} + fieldCodes).join(QLatin1Char(' '));
}

QString ExecProgram(const QString& execLine)
{
    // Reverses QuoteExecArgument. It removes the string escapes, takes the quoted word up to its
    // closing quote while dropping backslash escapes, or else the first space-separated word, and
    // finally turns %% into %. Example: "a\\\\b c" %f gives a\b c.
    const QString line = unescapeValue(execLine).trimmed();
    QString out;
    if (line.startsWith(QLatin1Char('"'))) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\') && i + 1 < line.size())
                out += line.at(++i);
            else
                out += c;
        }
    } else {
        out = line.section(QLatin1Char(' '), 0, 0);
    }
    return out.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

QByteArray DesktopEntryText(const DesktopEntry& e)
{
    // Exec is written without escapeValue because it is expected to come from ExecLine, whose
    // arguments are already escaped; escaping it again would double every backslash.
    QString t = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    t += QStringLiteral("Name=") + escapeValue(e.name) + QLatin1Char('\n');
    if (!e.comment.isEmpty())
        t += QStringLiteral("Comment=") + escapeValue(e.comment) + QLatin1Char('\n');
    t += QStringLiteral("Exec=") + e.exec + QLatin1Char('\n');
    if (!e.workingDir.isEmpty())
        t += QStringLiteral("Path=") + escapeValue(e.workingDir) + QLatin1Char('\n');
    if (!e.icon.isEmpty())
        t += QStringLiteral("Icon=") + escapeValue(e.icon) + QLatin1Char('\n');
    if (!e.mimeTypes.isEmpty())
        t += QStringLiteral("MimeType=") + e.mimeTypes.join(QLatin1Char(';')) + QStringLiteral(";\n");
    t += QStringLiteral("Categories=Office;\nTerminal=false\n");
    if (e.hidden)
        t += QStringLiteral("NoDisplay=true\n");
    return t.toUtf8();
}

void WriteDesktopEntry(const QString& fileName, const DesktopEntry& entry)
{
    makeFolderOf(fileName);
    // Mode 0755: the owner may read, write and execute, and group and others may read and execute.
    writeFileAtomically(fileName, DesktopEntryText(entry),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther);
}

QString DesktopEntryValue(const QString& fileName, const QString& key)
{
    // Desktop entries use the same group and key=value layout, so the mimeapps reader serves here
    // too. The value comes back as stored, not unescaped, so an Exec value can go straight to
    // ExecProgram.
    return MimeAppsValue(readText(fileName), kEntryGroup, key);
}

QString ReportMimeType(const QString& extension)
{
    return QStringLiteral("application/x-tolvidar-") + extension.toLower();
}

QString ReportOpenerId(const QString& extension)
{
    return QStringLiteral("tolvidar-") + extension.toLower() + QStringLiteral(".desktop");
}

void WriteFileTypeAssociation(const QString& extension, const QString& description, const QString& exec,
                              const QString& icon)
{
    // Lowercased once so that the package name, MIME type, glob pattern and opener id all agree.
    const QString e = extension.toLower();
    const QString mime = ReportMimeType(e);
    // Description and icon are HTML-escaped because they go inside XML text and attributes. The
    // MIME type and extension are inserted as they are.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"%1\">\n"
                                       "    <comment>%2</comment>\n"
                                       "    <generic-icon name=\"%3\"/>\n"
                                       "    <glob pattern=\"*.%4\"/>\n"
                                       "  </mime-type>\n"
                                       "</mime-info>\n")
                            .arg(mime, description.toHtmlEscaped(), icon.toHtmlEscaped(), e);
    writeText(mimePackage(e), xml);
    // The database is rebuilt before the opener and the default are written. If the tool fails,
    // the throw leaves neither of them in place.
    updateMimeDatabase();
    DesktopEntry opener;
    opener.name = QStringLiteral("TOLVIDAR.BI");
    opener.comment = description;
    opener.exec = exec;
    opener.icon = icon;
    opener.mimeTypes = {mime};
    // NoDisplay keeps the opener out of menus; it is reached only through the file type
    // association.
    opener.hidden = true;
    WriteDesktopEntry(openerFile(e), opener);
    updateMimeApps(e, true);
}

void RemoveFileTypeAssociation(const QString& extension)
{
    const QString e = extension.toLower();
    // The database is rebuilt only when a package was removed, so removing an extension that was
    // never registered does not run the tool.
    if (QFile::exists(mimePackage(e))) {
        removeFile(mimePackage(e));
        updateMimeDatabase();
    }
    removeFile(openerFile(e));
    updateMimeApps(e, false);
}

QString FileTypeOpenCommand(const QString& extension)
{
    // Counts only when the default for our MIME type is our own opener id. With another default
    // application it returns empty even if our opener file still exists.
    if (MimeAppsValue(readText(mimeAppsList()), kDefaults, ReportMimeType(extension)) != ReportOpenerId(extension))
        return {};
    return DesktopEntryValue(openerFile(extension), QStringLiteral("Exec"));
}

// The first matching line in the group wins. Its value is everything after the first '=', trimmed.
QString MimeAppsValue(const QString& text, const QString& group, const QString& key)
{
    QString current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const Line l = parseLine(line, current);
        current = l.group;
        if (current == group && l.key == key)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return {};
}

QString SetMimeAppsValue(const QString& text, const QString& group, const QString& key, const QString& value)
{
    qsizetype at = -1;
    bool found = false;
    // withoutKey has already dropped the old lines of the key, so the line added here is the only
    // one.
    QStringList lines = withoutKey(text, group, key, &at, &found);
    const QString line = key + QLatin1Char('=') + value;
    if (found) {
        lines.insert(at, line);
    } else {
        // When the group is missing, a blank separator is added unless the text is empty or
        // already ends with a blank line. The new group then goes at the end, so empty text
        // becomes "[G]\nk=v\n".
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + group + QLatin1Char(']') << line;
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString RemoveMimeAppsValue(const QString& text, const QString& group, const QString& key)
{
    qsizetype at = -1;
    bool found = false;
    const QStringList lines = withoutKey(text, group, key, &at, &found);
    // When the group is absent the input comes back unchanged, so updateMimeApps sees no change
    // and writes nothing.
    if (!found)
        return text;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace platform
