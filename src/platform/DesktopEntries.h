// The program's place in a freedesktop desktop: desktop entries (.desktop files) that start it
// from the applications menu or the desktop, and the file types of report files with the program
// that opens them (a MIME type in the user's shared MIME database and the default application
// in mimeapps.list). Everything is written under the user's XDG folders through atomic writes.
#pragma once
#include <QString>
#include <QStringList>

namespace platform {

// The user's folders that take desktop entries, each with a trailing "/".
enum class DesktopFolder {
    Desktop,      // the desktop (XDG_DESKTOP_DIR)
    Applications, // the applications menu ($XDG_DATA_HOME/applications)
    Programs      // a folder of the program family inside the applications menu
};
QString DesktopFolderPath(DesktopFolder folder);

// One argument of an Exec line: as it is when it holds no reserved character, otherwise in double
// quotes with ", `, $ and \ escaped; % is doubled. The result is a desktop-entry string value.
QString QuoteExecArgument(const QString& argument);
// The program and its arguments as an Exec line; arguments such as %f are written as given.
QString ExecLine(const QString& program, const QStringList& fieldCodes);
// The first word of an Exec line with its quoting removed; empty when there is none.
QString ExecProgram(const QString& execLine);

struct DesktopEntry {
    QString name;
    QString comment;
    QString exec;
    QString workingDir;
    QString icon;
    QStringList mimeTypes;
    bool hidden = false; // NoDisplay: not listed in menus
};
// The entry's text in the desktop-entry format.
QByteArray DesktopEntryText(const DesktopEntry& entry);
// Writes the entry, executable for the owner (desktops refuse to start other entries from the
// desktop). Throws FileWriteError.
void WriteDesktopEntry(const QString& fileName, const DesktopEntry& entry);
// A value of the [Desktop Entry] group; empty when the file or the key is missing.
QString DesktopEntryValue(const QString& fileName, const QString& key);

// The file type of a report extension ("rap" -> application/x-tolvidar-rap) and the desktop entry
// that opens it (tolvidar-rap.desktop).
QString ReportMimeType(const QString& extension);
QString ReportOpenerId(const QString& extension);

// Declares the MIME type with its glob and generic icon in $XDG_DATA_HOME/mime and writes the
// opener entry with the program's open command and the default application in mimeapps.list.
// Throws FileWriteError naming the file (or the MIME folder) and the reason.
void WriteFileTypeAssociation(const QString& extension, const QString& description, const QString& exec,
                              const QString& icon);
// Removes all of that; what is already gone is left alone. Throws FileWriteError.
void RemoveFileTypeAssociation(const QString& extension);
// The Exec line of the extension's default opener; empty when the extension has none of ours.
QString FileTypeOpenCommand(const QString& extension);

// mimeapps.list: the value of a key in a group, setting and removing one (other lines kept).
QString MimeAppsValue(const QString& text, const QString& group, const QString& key);
QString SetMimeAppsValue(const QString& text, const QString& group, const QString& key, const QString& value);
QString RemoveMimeAppsValue(const QString& text, const QString& group, const QString& key);

} // namespace platform
