/*
 * Implements the two settings windows and the free functions they call. TfrmKonfiguracja reads at
 * construction which shortcut files exist and whether .rap and .szb open with this executable, and
 * on confirm writes or removes each one to match its boxes. TfrmStartDir pairs a folder tree,
 * filled only as items expand, with a path box kept in step with it; it opens at the stored start
 * folder and on confirm writes the chosen folder in quotes to the registry and to ReportsStartDir.
 * Write failures are reported through the warning dialog instead of thrown to callers.
 * ShowKonfiguracja and ShowStartDir build each window on the stack, publish it in its global for
 * the length of the modal run, then clear the global.
 */
#include "shell/Konfiguracja.h"
#include "platform/SystemReason.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntries.h"
#include "platform/Dialogs.h"
#include "platform/OverrideCursor.h"
#include "platform/Registry.h"
#include "shell/Globals.h"
#include "shell/Komunikaty.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

// Non-null only while showModal runs; being QPointers, they also turn null by themselves if the
// window is destroyed.
QPointer<TfrmKonfiguracja> frmKonfiguracja;
QPointer<TfrmStartDir> frmStartDir;

namespace {

// Folder ids matched by GetSpecialFolder's switch; ShortcutFile and SpeedButton2Click use only
// these three.
constexpr int kDesktop = 16;
constexpr int kStartMenu = 11;
constexpr int kPrograms = 2;
// The start folder is the value "rap" under this key, stored wrapped in double quotes.
const QString kStartDirKey = QStringLiteral("Software\\PELWARTH\\PATH");

void warn(const QString& text)
{
    // The title is ignored by ShowMessageDialog; "w" gives the warning picture and button set 1 a
    // single "&Wyjście".
    ShowMessageDialog(QString(), text, QStringLiteral("w"), 1);
}

// Runs a write; a failure is shown with the file and the reason.
bool written(const std::function<void()>& write)
{
    // Only FileWriteError is turned into a message and false; any other exception passes on to the
    // caller.
    try {
        write();
        return true;
    } catch (const platform::FileWriteError& e) {
        warn(e.message());
        return false;
    }
}

QString iconOfIndex(int iconIndex)
{
    // Index 2 (used for .szb) gives the template icon; any other index, such as 1 for .rap, gives
    // the plain document icon.
    return iconIndex == 2 ? QStringLiteral("x-office-document-template") : QStringLiteral("x-office-document");
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    // The object name lets tests and TfrmKonfiguracja's callers find the button by name.
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

QString GetSpecialFolder(int folderId)
{
    // An unknown id gives an empty folder, so ShortcutFile would then produce a bare file name
    // relative to the current directory.
    switch (folderId) {
    case kDesktop: return platform::DesktopFolderPath(platform::DesktopFolder::Desktop);
    case kStartMenu: return platform::DesktopFolderPath(platform::DesktopFolder::Applications);
    case kPrograms: return platform::DesktopFolderPath(platform::DesktopFolder::Programs);
    default: return {};
    }
}

bool CreateShortcut(const QString& target, const QString& arguments, const QString& description,
                    const QString& linkFile)
{
    // The check ignores case, so "X.DESKTOP" also passes.
    if (!linkFile.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive)) {
        warn(QStringLiteral("Błąd! Skrót musi mieć rozszerzenie .desktop"));
        return false;
    }
    platform::DesktopEntry entry;
    // completeBaseName drops only the last suffix: ".../TOLVIDAR.BI.desktop" gives the entry name
    // "TOLVIDAR.BI".
    entry.name = QFileInfo(linkFile).completeBaseName();
    entry.comment = description;
    // An empty arguments string adds no argument at all; a non-empty one is passed as a single
    // argument even if it contains spaces.
    entry.exec = platform::ExecLine(target, arguments.isEmpty() ? QStringList() : QStringList{arguments});
    entry.workingDir = QFileInfo(target).absolutePath();
    entry.icon = QStringLiteral("applications-office");
    return written([&] { platform::WriteDesktopEntry(linkFile, entry); });
}

bool RegisterFileType(const QString& extension, const QString& programPath, int iconIndex)
{
    // Lowercased so "RAP" and "rap" register the same type; the description becomes "Pliki rap".
    const QString e = extension.toLower();
    // Checked before anything is written, so a missing program leaves the old association
    // untouched.
    if (!QFileInfo(programPath).isFile()) {
        warn(QStringLiteral("Błąd! Brak programu: ") + programPath);
        return false;
    }
    return written([&] {
        // "%f" is the desktop-entry field code for the file being opened.
        platform::WriteFileTypeAssociation(e, QStringLiteral("Pliki ") + e,
                                           platform::ExecLine(programPath, {QStringLiteral("%f")}),
                                           iconOfIndex(iconIndex));
    });
}

bool UnregisterFileType(const QString& extension)
{
    return written([&] { platform::RemoveFileTypeAssociation(extension); });
}

bool FileTypeOpensWith(const QString& extension, const QString& programFileName)
{
    // An empty command means no association, so the answer is false. Only the program's file name
    // is compared, so an executable of the same name in another folder also counts.
    const QString exec = platform::FileTypeOpenCommand(extension);
    return !exec.isEmpty() && QFileInfo(platform::ExecProgram(exec)).fileName() == programFileName;
}

QString StoredReportsStartDir()
{
    // Every double quote is removed, not only the outer pair: a stored "\"/home/u/rap\"" gives
    // "/home/u/rap".
    return platform::Registry::readString(platform::RegistryRoot::CurrentUser, kStartDirKey, QStringLiteral("rap"))
        .remove(QLatin1Char('"'));
}

TfrmKonfiguracja::TfrmKonfiguracja(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKonfiguracja"));
    setWindowTitle(QStringLiteral("Konfiguracja programu"));
    // The running executable is the target of every shortcut and the program of every file type
    // written here.
    m_program = QCoreApplication::applicationFilePath();
    EXENazwa = QFileInfo(m_program).fileName();

    auto* layout = new QVBoxLayout(this);
    auto* icons = new QGroupBox(this);
    auto* iconsLayout = new QVBoxLayout(icons);
    cbIcon = new QCheckBox(QStringLiteral("Ikona w"), icons);
    cbIcon->setObjectName(QStringLiteral("cbIcon"));
    rbStart = new QRadioButton(QStringLiteral("Menu Start"), icons);
    rbStart->setObjectName(QStringLiteral("rbStart"));
    rbPrograms = new QRadioButton(QStringLiteral("Menu Programy"), icons);
    rbPrograms->setObjectName(QStringLiteral("rbPrograms"));
    iconsLayout->addWidget(cbIcon);
    // Each radio button sits in its own row indented 20 pixels under cbIcon.
    for (QRadioButton* rb : {rbStart, rbPrograms}) {
        auto* row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(rb);
        iconsLayout->addLayout(row);
    }
    layout->addWidget(icons);
    auto box = [&](const char* name, const QString& caption) {
        auto* cb = new QCheckBox(caption, this);
        cb->setObjectName(QString::fromLatin1(name));
        layout->addWidget(cb);
        return cb;
    };
    cbPulpit = box("cbPulpit", QStringLiteral("Skrót na pulpicie"));
    cbPlikiRAP = box("cbPlikiRAP", QStringLiteral("Powiązanie plików .rap"));
    cbPlikiSZB = box("cbPlikiSZB", QStringLiteral("Powiązanie plików .szb"));
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("&Zatwierdź"), this);
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("&Porzuć"), this);
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(SpeedButton1);
    layout->addLayout(buttons);
    // Keeps the radio buttons usable only while cbIcon is checked; FormCreate also sets this
    // directly, because setChecked(false) on an unchecked box emits no toggled.
    connect(cbIcon, &QCheckBox::toggled, this, [this](bool on) {
        rbStart->setEnabled(on);
        rbPrograms->setEnabled(on);
    });
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmKonfiguracja::SpeedButton2Click);
    // Porzuć closes without writing anything.
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 240);
    // Runs last so that every widget and the toggled connection already exist.
    FormCreate();
}

QString TfrmKonfiguracja::ShortcutFile(int folderId) const
{
    // The parts are joined with no separator added, so the folder path must end with one.
    return GetSpecialFolder(folderId) + EXETytul + QStringLiteral(".desktop");
}

void TfrmKonfiguracja::FormCreate()
{
    cbPulpit->setChecked(QFileInfo::exists(ShortcutFile(kDesktop)));
    const bool start = QFileInfo::exists(ShortcutFile(kStartMenu));
    const bool programs = QFileInfo::exists(ShortcutFile(kPrograms));
    cbIcon->setChecked(start || programs);
    rbStart->setEnabled(start || programs);
    rbPrograms->setEnabled(start || programs);
    (start ? rbStart : rbPrograms)->setChecked(true);
    // The boxes show whether the types currently open with a program of this executable's file
    // name.
    cbPlikiRAP->setChecked(FileTypeOpensWith(QStringLiteral("rap"), EXENazwa));
    cbPlikiSZB->setChecked(FileTypeOpensWith(QStringLiteral("szb"), EXENazwa));
}

void TfrmKonfiguracja::SpeedButton2Click()
{
    {
        // The inner block ends before accept(), so the wait cursor is restored before the window
        // closes.
        const OverrideCursor wait;
        const QString description = QStringLiteral("Umożliwia tworzenie raportów i szablonów");
        // A file that is absent is not an error; a failed removal is thrown as FileWriteError so
        // that written reports it and carries on.
        auto remove = [](const QString& file) {
            written([&] {
                QFile f(file);
                if (f.exists() && !f.remove())
                    throw platform::FileWriteError(file, platform::SystemReason(f.errorString()));
            });
        };
        // Each step reports its own failure and never stops the others; the window closes even if
        // some failed.
        auto place = [&](int folderId, bool wanted) {
            if (wanted)
                CreateShortcut(m_program, QString(), description, ShortcutFile(folderId));
            else
                remove(ShortcutFile(folderId));
        };
        if (cbIcon->isChecked()) {
            // The shortcut in the menu not chosen is removed first: with rbStart checked, the
            // Programs one goes and the Start menu one is written.
            place(rbStart->isChecked() ? kPrograms : kStartMenu, false);
            place(rbStart->isChecked() ? kStartMenu : kPrograms, true);
        } else {
            // With no icon wanted, both menu shortcuts are removed.
            place(kStartMenu, false);
            place(kPrograms, false);
        }
        place(kDesktop, cbPulpit->isChecked());
        // Icon index 1 gives .rap the document icon; 2 gives .szb the template icon.
        if (cbPlikiRAP->isChecked())
            RegisterFileType(QStringLiteral("rap"), m_program, 1);
        else
            UnregisterFileType(QStringLiteral("rap"));
        if (cbPlikiSZB->isChecked())
            RegisterFileType(QStringLiteral("szb"), m_program, 2);
        else
            UnregisterFileType(QStringLiteral("szb"));
    }
    accept();
}

TfrmStartDir::TfrmStartDir(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStartDir"));
    setWindowTitle(QStringLiteral("LOKALIZACJA DOMYŚLNA RAPORTÓW"));
    auto* layout = new QVBoxLayout(this);
    ShellTreeView1 = new QTreeWidget(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setColumnCount(1);
    layout->addWidget(ShellTreeView1, 1);
    // The tree starts at the user's desktop and home folder; the rest of the computer below them.
    const QString home = QDir::homePath();
    const QString desktop = platform::DesktopFolderPath(platform::DesktopFolder::Desktop);
    // The desktop is listed only if it exists and is not the home folder itself, so that the home
    // folder does not appear twice.
    if (QFileInfo(desktop).isDir() && QDir(desktop) != QDir(home))
        AddFolder(nullptr, QStringLiteral("Pulpit"), desktop);
    AddFolder(nullptr, QStringLiteral("Katalog domowy (%1)").arg(QFileInfo(home).fileName()), home);
    AddFolder(nullptr, QStringLiteral("Komputer"), QDir::rootPath());
    // Subfolders are listed only when an item is first expanded.
    connect(ShellTreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { ReadFolder(item); });
    // The selected folder's path; a path typed here is the folder chosen.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    SpeedButton2 = button(QStringLiteral("SpeedButton2"), QStringLiteral("&Zatwierdź"), this);
    sbClose = button(QStringLiteral("sbClose"), QStringLiteral("&Porzuć"), this);
    SpeedButton2->setDefault(true); // Enter in the path confirms it
    buttons->addWidget(SpeedButton2);
    buttons->addWidget(sbClose);
    layout->addLayout(buttons);
    connect(ShellTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // While the path is being typed, m_typing stops the tree from rewriting the box, e.g.
        // replacing "~/raporty" with the full path in mid-edit.
        if (!m_typing)
            Edit1->setText(QDir::toNativeSeparators(item ? item->data(0, Qt::UserRole).toString() : QString()));
    });
    // A folder typed that exists is shown in the tree.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString path = TypedFolder(text);
        // Incomplete or unknown paths leave the tree as it is.
        if (path.isEmpty() || !QFileInfo(path).isDir())
            return;
        m_typing = true;
        SelectFolder(path);
        m_typing = false;
    });
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmStartDir::SpeedButton2Click);
    connect(sbClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(400, 460);
    // The stored folder comes first; if it is gone or can't be reached in the tree, nothing is
    // current and the home folder is used.
    SelectFolder(StoredReportsStartDir());
    if (!ShellTreeView1->currentItem())
        SelectFolder(home); // nothing stored yet: the tree opens at the home folder
}

QTreeWidgetItem* TfrmStartDir::AddFolder(QTreeWidgetItem* parent, const QString& caption, const QString& path)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ShellTreeView1);
    item->setText(0, caption);
    // UserRole holds the cleaned path that SelectFolder and SelectedFolder compare and return.
    item->setData(0, Qt::UserRole, QDir::cleanPath(path));
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // The expand arrow is shown before the folder is read so that every unread folder looks
    // expandable.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TfrmStartDir::ReadFolder(QTreeWidgetItem* item)
{
    // UserRole + 1 marks a folder as already read, so expanding it again adds no duplicate
    // children.
    if (!item || item->data(0, Qt::UserRole + 1).toBool())
        return;
    item->setData(0, Qt::UserRole + 1, true);
    const QDir folder(item->data(0, Qt::UserRole).toString());
    // Without QDir::Hidden, hidden folders are not listed; names are sorted ignoring case in the
    // locale's order.
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                               QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& name : names)
        AddFolder(item, name, folder.filePath(name));
    // An empty folder loses its arrow once it has been read.
    if (names.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

QString TfrmStartDir::SelectedFolder() const
{
    const QTreeWidgetItem* item = ShellTreeView1->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TfrmStartDir::SelectFolder(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return; // a folder that is gone is ignored
    const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // From the top item nearest to the folder (the desktop or home folder before the computer).
    QTreeWidgetItem* item = nullptr;
    QString at;
    // Picks the top item whose path is the longest prefix: for "/home/u/docs", both home "/home/u"
    // and the computer "/" contain it, and home wins as the longer.
    for (int i = 0; i < ShellTreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = ShellTreeView1->topLevelItem(i);
        const QString root = QDir::cleanPath(top->data(0, Qt::UserRole).toString());
        // The appended "/" stops "/home/user2" matching the root "/home/user"; a root already
        // ending in "/" such as "/" is used as it is.
        const bool inside = wanted == root || wanted.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (inside && root.size() > at.size()) {
            item = top;
            at = root;
        }
    }
    if (!item)
        return;
    // For "/home/u/a/b" under "/home/u", the rest "/a/b" gives the parts "a" and "b".
    const QStringList parts = wanted.mid(at.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // Each level is read on the way down, because children exist only once their folder has
        // been read.
        ReadFolder(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (QFileInfo(item->child(i)->data(0, Qt::UserRole).toString()).fileName() == part)
                next = item->child(i);
        if (!next)
            return; // hidden or unreadable on the way: left as it was
        item->setExpanded(true);
        item = next;
    }
    ShellTreeView1->setCurrentItem(item);
    ShellTreeView1->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

QString TfrmStartDir::TypedFolder(const QString& text)
{
    // Spaces around the text are dropped; "~user" is not expanded and counts as a path relative to
    // home.
    QString path = text.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    if (path.isEmpty())
        return {};
    // A relative path lies in the home folder: "raporty" gives "/home/u/raporty".
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::home().absoluteFilePath(path));
}

void TfrmStartDir::SpeedButton2Click()
{
    // The path in the box is the folder chosen: picked in the tree or typed.
    const QString typed = TypedFolder(Edit1->text());
    if (!typed.isEmpty() && !QFileInfo(typed).isDir()) {
        warn(QStringLiteral("Folder %1 nie istnieje.").arg(QDir::toNativeSeparators(typed)));
        Edit1->setFocus();
        return;
    }
    // An empty box falls back to the tree's selection; with neither, nothing is stored but the
    // window still closes.
    const QString folder = typed.isEmpty() ? SelectedFolder() : typed;
    if (!folder.isEmpty()) {
        // ReportsStartDir changes only when the registry write succeeds.
        if (platform::Registry::writeValue(platform::RegistryRoot::CurrentUser, kStartDirKey, QStringLiteral("rap"),
                                           QLatin1Char('"') + folder + QLatin1Char('"')))
            ReportsStartDir = folder;
        else
            warn(QStringLiteral("Nie można zapisać pliku %1.").arg(platform::Registry::storePath()));
    }
    accept();
}

namespace {

template <class Window>
void showModal(QPointer<Window>& global, const QString& kind)
{
    // The window lives on the stack for the modal run; if askDialog throws, the window is still
    // destroyed and the QPointer turns null.
    Window window;
    global = &window;
    platform::askDialog(kind, window);
    global = nullptr;
}

} // namespace

void ShowKonfiguracja()
{
    showModal(frmKonfiguracja, QStringLiteral("konfiguracja"));
}

void ShowStartDir()
{
    showModal(frmStartDir, QStringLiteral("startDir"));
}

} // namespace shell
