/*
 * Two dialogs edit the button pictures kept in the users database. TAppMenuItemsForm reads every
 * QRP_GUI_IMAGE row into m_rows, lists tag and caption in a grid, and shows the current row's hint
 * and picture. BitBtn1 or a double-click on the picture opens TInputAppMenuItemForm on that row.
 * There ChoosePicture puts a file's bytes either into the local row's ITEM_IMAGE or into an AppGUI
 * row named after an application picture. Accepting the editor saves both tables in one users
 * transaction. A failed save keeps the editor open, and after an accepted edit the browser reads
 * its rows again.
 */
#include "GUI/AppMenuItems.h"
#include "GUI/LookRow.h"
#include "GUI/UsersQueries.h"
#include "platform/Dialogs.h"
#include "platform/MemTable.h"
#include "platform/PictureReader.h"
#include "shell/IBDMLOG.h"
#include "shell/Komunikaty.h"
#include "shell/QrSlave.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::MemTable;

namespace gui {

namespace {

// The application picture each picture button chooses (the first is the button's own picture).
const char* const kPictureNames[] = {nullptr, "APP_MAIN_IMAGE", "USER_LOGIN_IMAGE", "KEYBOARD_IMAGE",
                                     "APP_BACKGROUND_IMAGE"};
// Parallel to kPictureNames: button i+1 passes i+1 to ChoosePicture, which reads
// kPictureNames[button - 1]. So BitBtn2 ("AppGUImage") stores under "APP_MAIN_IMAGE", and BitBtn1
// maps to the null entry, the row's own picture.
const char* const kButtonCaptions[] = {"ExpMenu", "AppGUImage", "UserLoginImage", "Keyboard", "Background"};

// A null image clears the label. Any other image is scaled to fit the label and keeps its
// proportions, so a 400×100 picture in the 200×200 editor label becomes 200×50.
void showPicture(QLabel* label, const QImage& picture)
{
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(
            QPixmap::fromImage(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Posts the row; a row posted without a key gets the row count + 1.
void postRow(MemTable& table)
{
    // A table without a KLUCZ column, or a row that already has a key, is posted unchanged.
    if (table.hasField(QStringLiteral("KLUCZ")) && table.isNull(QStringLiteral("KLUCZ")))
        table.setValue(QStringLiteral("KLUCZ"), table.recordCount() + 1);
    table.post();
}

// Stores an application picture under its name: the row of that name, or a new one.
void storeAppPicture(const QString& name, const QVariant& picture)
{
    QSqlQuery count = PrepareUsersQuery(
        QStringLiteral("select count(*) from APP_IMAGE where ITEM_CAPTION = :ITEM_CAPTION"));
    count.bindValue(QStringLiteral(":ITEM_CAPTION"), name);
    ExecUsersQuery(count);
    // A count query that returns no row counts as "no such picture", so the insert branch is
    // taken.
    const bool exists = count.next() && count.value(0).toInt() > 0;
    // The insert computes its own key as the highest KLUCZ plus one. On an empty APP_IMAGE table,
    // coalesce gives 0, so the first row gets key 1.
    QSqlQuery q = PrepareUsersQuery(
        exists ? QStringLiteral("update APP_IMAGE set APP_IMAGE = :APP_IMAGE where ITEM_CAPTION = :ITEM_CAPTION")
               : QStringLiteral("insert into APP_IMAGE (KLUCZ, ITEM_CAPTION, APP_IMAGE)\n"
                                "select coalesce(max(KLUCZ), 0) + 1, :ITEM_CAPTION, :APP_IMAGE from APP_IMAGE"));
    q.bindValue(QStringLiteral(":ITEM_CAPTION"), name);
    q.bindValue(QStringLiteral(":APP_IMAGE"), picture);
    ExecUsersQuery(q);
}

} // namespace

// A null field returns true and leaves the image untouched. Callers pass a fresh null QImage, so
// showPicture then clears the label. Any other value returns whatever LoadPictureData reports.
bool BlobToPicture(const QVariant& field, QImage* picture)
{
    if (field.isNull())
        return true;
    return shell::LoadPictureData(field.toByteArray(), picture);
}

TInputAppMenuItemForm::TInputAppMenuItemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InputAppMenuItemForm"));
    setWindowTitle(QStringLiteral("Obraz przycisku"));
    m_local = new MemTable(QStringLiteral("local"), this);
    m_appGUI = new MemTable(QStringLiteral("AppGUI"), this);
    // Both tables take their columns from the T_GUI_IMAGE and T_APP_IMAGE definitions. Later code
    // needs these before it sets ITEM_IMAGE, APP_IMAGE, ITEM_CAPTION or KLUCZ.
    shell::CopyFieldDefs(shell::IBDLOG()->Table(QStringLiteral("T_GUI_IMAGE")), *m_local);
    shell::CopyFieldDefs(shell::IBDLOG()->Table(QStringLiteral("T_APP_IMAGE")), *m_appGUI);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    dbTag = edit("dbTag");
    // Read-only because SaveItem matches the stored row by this tag.
    dbTag->setReadOnly(true); // the row's key
    dbCaption = edit("dbCaption");
    dbActionName = edit("dbActionName");
    dbHint = new QPlainTextEdit(this);
    dbHint->setObjectName(QStringLiteral("dbHint"));
    dbHint->setMaximumHeight(70);
    form->addRow(QStringLiteral("ITEM_TAG"), dbTag);
    form->addRow(QStringLiteral("ITEM_CAPTION"), dbCaption);
    form->addRow(QStringLiteral("ITEM_ACTION"), dbActionName);
    form->addRow(QStringLiteral("ITEM_HINT"), dbHint);
    layout->addLayout(form);
    ItemPicture = new QLabel(this);
    ItemPicture->setObjectName(QStringLiteral("ItemPicture"));
    ItemPicture->setFixedSize(200, 200);
    ItemPicture->setAlignment(Qt::AlignCenter);
    ItemPicture->setFrameShape(QFrame::StyledPanel);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ItemPicture);
    auto* pictureButtons = new QVBoxLayout;
    for (int i = 0; i < 5; ++i) {
        BitBtn[i] = button(QStringLiteral("BitBtn%1").arg(i + 1), QString::fromLatin1(kButtonCaptions[i]), this);
        pictureButtons->addWidget(BitBtn[i]);
        // The buttons are numbered 1 to 5 for ChoosePicture, not from 0.
        connect(BitBtn[i], &QPushButton::clicked, this, [this, i] { ChoosePicture(i + 1); });
    }
    pictureButtons->addStretch(1);
    middle->addLayout(pictureButtons);
    layout->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    sbSave = button(QStringLiteral("sbSave"), QStringLiteral("&Zapisz"), this);
    sbEsc = button(QStringLiteral("sbEsc"), QStringLiteral("&Porzuć"), this);
    bottom->addWidget(sbSave);
    bottom->addWidget(sbEsc);
    layout->addLayout(bottom);
    // accept() goes through done(), which saves before the dialog closes.
    connect(sbSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(sbEsc, &QPushButton::clicked, this, &QDialog::reject);
    resize(428, 506);
}

void TInputAppMenuItemForm::LoadRow()
{
    // An empty local table leaves the edit boxes and the picture as they are.
    if (m_local->isEmpty())
        return;
    dbTag->setText(m_local->asString(QStringLiteral("ITEM_TAG")));
    dbCaption->setText(m_local->asString(QStringLiteral("ITEM_CAPTION")));
    dbActionName->setText(m_local->asString(QStringLiteral("ITEM_ACTION")));
    dbHint->setPlainText(m_local->asString(QStringLiteral("ITEM_HINT")));
    QImage picture;
    // The row's picture may be null; a null or undecodable one leaves the label empty.
    BlobToPicture(m_local->value(QStringLiteral("ITEM_IMAGE")), &picture);
    showPicture(ItemPicture, picture);
}

// Returns false when no file is chosen, when reading is cancelled, or when the bytes cannot be
// taken or decoded. Nothing is stored in those cases.
bool TInputAppMenuItemForm::ChoosePicture(int button)
{
    const QString file = platform::getOpenFileName(
        this, QStringLiteral("Obraz"), QString(),
        QStringLiteral("Obrazy|*.png;*.jpg;*.jpeg;*.bmp;*.gif|Wszystkie pliki|*"));
    if (file.isEmpty())
        return false;
    const TPictureFile chosen = ReadPictureFileShown(this, file);
    if (chosen.cancelled)
        return false;
    // A file that cannot be taken is named with the reason; one no reader knows gets the format's message.
    if (!chosen.problem.isEmpty() && !chosen.unknown) {
        shell::ShowMessageDialog(QString(), PictureFileMessage(file, chosen.problem), QStringLiteral("I"), 1);
        update();
        return false;
    }
    QImage picture;
    const QByteArray bytes = chosen.data;
    // Covers both a file no reader knows and bytes that LoadPictureData cannot decode.
    if (!chosen.Taken() || !shell::LoadPictureData(bytes, &picture)) {
        shell::ShowMessageDialog(QString(), QStringLiteral("Wskazany format pliku (zdjęcia) nie jest obsługiwany !"),
                                 QStringLiteral("I"), 1);
        update();
        return false;
    }
    showPicture(ItemPicture, picture);
    // Button 1 edits the editor's single local row and sets its picture. The bytes reach the
    // database only in SaveItem.
    if (button == 1) {
        EditLookRow(*m_local);
        m_local->setValue(QStringLiteral("ITEM_IMAGE"), bytes);
        postRow(*m_local);
    } else if (button >= 2 && button <= 5) {
        const QString name = QString::fromLatin1(kPictureNames[button - 1]);
        if (!m_appGUI->locate({QStringLiteral("ITEM_CAPTION")}, {name}))
            m_appGUI->append();
        else
            m_appGUI->edit();
        m_appGUI->setValue(QStringLiteral("ITEM_CAPTION"), name);
        m_appGUI->setValue(QStringLiteral("APP_IMAGE"), bytes);
        postRow(*m_appGUI);
    }
    update();
    return true;
}

bool TInputAppMenuItemForm::SaveItem()
{
    // With no row to save, the dialog may close and counts as saved.
    if (m_local->isEmpty())
        return true;
    try {
        UsersTransaction([this] {
            // QRP_GUI_IMAGE is written only when a picture was chosen. Caption, action and hint
            // come from the edit boxes, and MATCHING (ITEM_TAG) updates the row with that tag or
            // inserts one.
            if (!m_local->isNull(QStringLiteral("ITEM_IMAGE"))) {
                QSqlQuery q = PrepareUsersQuery(QStringLiteral(
                    "UPDATE OR INSERT INTO QRP_GUI_IMAGE (ITEM_TAG, ITEM_CAPTION, ITEM_ACTION, ITEM_HINT, ITEM_IMAGE)\n"
                    "VALUES (:ITEM_TAG, :ITEM_CAPTION, :ITEM_ACTION, :ITEM_HINT, :ITEM_IMAGE) MATCHING (ITEM_TAG)"));
                q.bindValue(QStringLiteral(":ITEM_TAG"), m_local->value(QStringLiteral("ITEM_TAG")));
                q.bindValue(QStringLiteral(":ITEM_CAPTION"), dbCaption->text());
                q.bindValue(QStringLiteral(":ITEM_ACTION"), dbActionName->text());
                q.bindValue(QStringLiteral(":ITEM_HINT"), dbHint->toPlainText());
                q.bindValue(QStringLiteral(":ITEM_IMAGE"), m_local->value(QStringLiteral("ITEM_IMAGE")));
                ExecUsersQuery(q);
            }
            const platform::ControlsOff off(*m_appGUI);
            // Each AppGUI row collected by buttons 2–5 is written to APP_IMAGE under its caption.
            for (m_appGUI->first(); !m_appGUI->eof(); m_appGUI->next())
                storeAppPicture(m_appGUI->asString(QStringLiteral("ITEM_CAPTION")),
                                m_appGUI->value(QStringLiteral("APP_IMAGE")));
        });
        return true;
    } catch (...) {
        // Any exception from the transaction is reported here and turns into false, which keeps
        // the editor open.
        shell::ReportException();
        return false;
    }
}

void TInputAppMenuItemForm::done(int result)
{
    // Rejecting closes the dialog without saving.
    if (result == QDialog::Accepted && !SaveItem())
        return; // the chosen pictures stay in the editor
    QDialog::done(result);
}

TAppMenuItemsForm::TAppMenuItemsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AppMenuItemsForm"));
    setWindowTitle(QStringLiteral("Przyciski programu"));
    auto* layout = new QGridLayout(this);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    // Grid row i always shows m_rows[i]; CurrentTag, ShowCurrent and EditCurrent rely on that to
    // index m_rows by the grid's current row.
    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("ITEM_TAG"), QStringLiteral("ITEM_CAPTION")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    DBMemo1->setMaximumHeight(80);
    ItemPicture = new QLabel(this);
    ItemPicture->setObjectName(QStringLiteral("ItemPicture"));
    ItemPicture->setFixedSize(220, 220);
    ItemPicture->setAlignment(Qt::AlignCenter);
    ItemPicture->setFrameShape(QFrame::StyledPanel);
    // Lets eventFilter turn a double-click on the picture into EditCurrent.
    ItemPicture->installEventFilter(this);
    BitBtn1 = button(QStringLiteral("BitBtn1"), QStringLiteral("Obraz przycisku"), this);
    BitBtn2 = button(QStringLiteral("BitBtn2"), QStringLiteral("open"), this);
    layout->addWidget(edFind, 0, 0);
    layout->addWidget(DBGrid1, 1, 0, 3, 1);
    layout->addWidget(ItemPicture, 1, 1);
    layout->addWidget(BitBtn1, 2, 1);
    layout->addWidget(BitBtn2, 3, 1, Qt::AlignTop);
    layout->addWidget(DBMemo1, 4, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { ShowCurrent(); });
    connect(edFind, &QLineEdit::textChanged, this, [this](const QString& text) { LocateTag(text); });
    connect(BitBtn1, &QPushButton::clicked, this, &TAppMenuItemsForm::EditCurrent);
    connect(BitBtn2, &QPushButton::clicked, this, &TAppMenuItemsForm::Reopen);
    resize(768, 466);
    // No row is current yet, so CurrentTag gives -1 and Reopen selects the first row.
    Reopen();
    edFind->clear();
}

void TAppMenuItemsForm::Reopen()
{
    // The tag is taken before the grid is rebuilt, so the same item stays selected. For example,
    // tag 7 moving to row 3 after new rows arrive keeps row 3 current.
    const int tag = CurrentTag();
    m_rows.clear();
    QSqlQuery q = PrepareUsersQuery(QStringLiteral(
        "select ITEM_TAG, ITEM_CAPTION, ITEM_ACTION, ITEM_HINT, ITEM_IMAGE from QRP_GUI_IMAGE order by ITEM_TAG"));
    q.setForwardOnly(true);
    ExecUsersQuery(q);
    while (q.next())
        m_rows.append(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4)});
    // Blocks currentCellChanged while rows are filled in, so ShowCurrent runs once, explicitly, at
    // the end.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(int(m_rows.size()));
    // -1 for an empty result, so nothing is selected and ShowCurrent clears the memo and picture.
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        DBGrid1->setItem(i, 0, new QTableWidgetItem(QString::number(m_rows.at(i).tag)));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(m_rows.at(i).caption));
        if (m_rows.at(i).tag == tag)
            current = i;
    }
    DBGrid1->setCurrentCell(current, 0);
    ShowCurrent();
}

int TAppMenuItemsForm::CurrentTag() const
{
    const int row = DBGrid1->currentRow();
    // -1 when no row is current or the grid is out of step with m_rows.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).tag : -1;
}

bool TAppMenuItemsForm::LocateTag(const QString& prefix)
{
    // Blank text never moves the selection; this is why clearing edFind has no effect.
    if (prefix.trimmed().isEmpty())
        return false;
    for (int i = 0; i < m_rows.size(); ++i)
        if (QString::number(m_rows.at(i).tag).startsWith(prefix.trimmed(), Qt::CaseInsensitive)) {
            DBGrid1->setCurrentCell(i, 0);
            return true;
        }
    return false;
}

void TAppMenuItemsForm::ShowCurrent()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_rows.size()) {
        DBMemo1->clear();
        ItemPicture->clear();
        return;
    }
    DBMemo1->setPlainText(m_rows.at(row).hint);
    QImage picture;
    BlobToPicture(m_rows.at(row).image, &picture);
    showPicture(ItemPicture, picture);
}

void TAppMenuItemsForm::EditCurrent()
{
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    // Copied by value, because Reopen below replaces m_rows.
    const Row r = m_rows.at(row);
    TInputAppMenuItemForm editor(this);
    MemTable& local = editor.local();
    // The editor's local table gets one row with key 1. Its picture is left null, so the editor
    // shows no picture and saves only after one is chosen.
    local.append();
    local.setValue(QStringLiteral("ITEM_TAG"), r.tag);
    local.setValue(QStringLiteral("ITEM_CAPTION"), r.caption);
    local.setValue(QStringLiteral("ITEM_ACTION"), r.action);
    local.setValue(QStringLiteral("ITEM_HINT"), r.hint);
    local.setValue(QStringLiteral("KLUCZ"), 1);
    local.post();
    editor.LoadRow();
    platform::Question question{QStringLiteral("inputAppMenuItem"), editor.windowTitle(), {}, {}};
    // The editor object travels in the question's details, and the callback runs it modally.
    // Acceptance maps to an answer of 1, refusal to 0.
    question.details.insert(QStringLiteral("dialog"), QVariant::fromValue<QObject*>(&editor));
    const platform::Answer answer = platform::ask(question, [&] {
        return platform::Answer{editor.exec() == QDialog::Accepted ? 1 : 0, {}, {}};
    });
    // Reread only on acceptance, since only then did SaveItem write.
    if (answer.accepted())
        Reopen(); // shows the stored picture
    // Selects the edited tag again by its text, whether or not the rows were reread.
    LocateTag(QString::number(r.tag));
}

bool TAppMenuItemsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ItemPicture && event->type() == QEvent::MouseButtonDblClick) {
        EditCurrent();
        // The double-click is consumed here, so the label never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAppMenuItems(QWidget* owner)
{
    TAppMenuItemsForm browser(owner);
    // The browser lives only for this call; askDialog shows it and returns when it closes.
    platform::askDialog(QStringLiteral("appMenuItems"), browser);
}

} // namespace gui
