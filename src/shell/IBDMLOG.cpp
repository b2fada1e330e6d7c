/*
 * Builds the DDL for the program's own tables and holds the users-database data module. OwnTables
 * builds the table list once, each entry with its generator, trigger, optional index and splash
 * progress value. TIBDLOG::Open connects and gives that connection to every table component. In
 * start modes 2 and 5 it then walks the list through CreateOwnTable, which checks and creates each
 * table inside its own transaction. Close detaches the components before the connection goes, and
 * IBDLOG/SetIBDLOG hold the one module pointer, which the module's destructor clears.
 */
#include "shell/IBDMLOG.h"
#include "platform/data/DatabaseTrust.h"
#include "platform/Firebird.h"
#include "platform/Log.h"
#include "shell/Log.h"

namespace shell {

namespace {

// Returned by IBDLOG(); set through SetIBDLOG and reset to nullptr by the destructor of the module
// it points at.
TIBDLOG* g_module = nullptr;

// Appended to text column types so they carry the WIN1250 character set; the popup and form
// tables' VARCHAR columns are built without it.
const QString W = QStringLiteral(" CHARACTER SET WIN1250");

// Look columns shared by QRP_GUI_UZYTKOWNIK and QRP_GUI_SCHEMAT.
QString lookColumns()
{
    // Font colour and style are VARCHAR(10) here, while the form-bar columns from formLookColumns
    // store the colour as INTEGER.
    const QString v10 = QStringLiteral("VARCHAR(10)") + W;
    const QString v100 = QStringLiteral("VARCHAR(100)") + W;
    // clang-format off
    const std::pair<const char*, QString> cols[] = {
        {"ITEM_APP_MENU_FONT_SIZE", "INTEGER"}, {"ITEM_APP_MENU_FONT_COLOR", v10}, {"ITEM_APP_MENU_FONT_STYLE", v10},
        {"ITEM_APP_MENU_FONT_NAME", v100}, {"ITEM_APP_MENU_BUTTON_TEXT_WIDTH", "INTEGER"},
        {"ITEM_APP_BUTTON_TEXT_POSITION", "SMALLINT"}, {"ITEM_APP_BUTTON_TEXT_VISIBLE", "SMALLINT"},
        {"ITEM_APP_BUTTON_TEXT_ALING", "SMALLINT"}, {"ITEM_APP_MENU_BUTTON_HEIGTH", "INTEGER"},
        {"ITEM_APP_MENU_BUTTON_WIDTH", "INTEGER"}, {"APP_MENU_HEADER_VISIBLE", "SMALLINT"},
        {"APP_MENU_HEADER_HEIGTH", "INTEGER"}, {"APP_MENU_HEADER_BOTTON_HEIGTH", "INTEGER"},
        {"APP_MENU_HEADER_NAVI_TYPE", "SMALLINT"}, {"APP_MENU_FOOTER_VISIBLE", "SMALLINT"},
        {"APP_MENU_FOOTER_HEIGTH", "INTEGER"}, {"APP_MENU_FOOTER_BOTTON_HEIGTH", "INTEGER"},
        {"APP_MENU_FOOTER_NAVI_TYPE", "SMALLINT"}, {"APP_MENU_START_PAGE", "INTEGER"},
        {"APP_MENU_POSITION", "SMALLINT"}, {"IMAGE_APP_MENU_ALING", "SMALLINT"}, {"ITEM_EXP_MENU_FONT_SIZE", "INTEGER"},
        {"ITEM_EXP_MENU_FONT_COLOR", v10}, {"ITEM_EXP_MENU_FONT_STYLE", v10}, {"ITEM_EXP_MENU_FONT_NAME", v100},
        {"ITEM_EXP_BUTTON_TEXT_POSITION", "SMALLINT"}, {"ITEM_EXP_MENU_BUTTON_TEXT_WIDTH", "INTEGER"},
        {"ITEM_EXP_BUTTON_TEXT_VISIBLE", "SMALLINT"}, {"ITEM_EXP_BUTTON_TEXT_ALING", "SMALLINT"},
        {"IMAGE_EXP_ALING", "SMALLINT"}, {"ITEM_EXP_MENU_BUTTON_HEIGTH", "INTEGER"},
        {"ITEM_EXP_MENU_BUTTON_WIDTH", "INTEGER"}, {"EXP_MENU_HEADER_VISIBLE", "SMALLINT"},
        {"EXP_MENU_HEADER_HEIGTH", "INTEGER"}, {"EXP_MENU_HEADER_BOTTON_HEIGTH", "INTEGER"},
        {"EXP_MENU_HEADER_NAVI_TYPE", "SMALLINT"}, {"EXP_MENU_POSITION", "SMALLINT"},
        {"EXP_MENU_FOOTER_VISIBLE", "SMALLINT"}, {"EXP_MENU_FOOTER_HEIGTH", "INTEGER"},
        {"EXP_MENU_FOOTER_BOTTON_HEIGTH", "INTEGER"}, {"EXP_MENU_FOOTER_NAVI_TYPE", "SMALLINT"},
        {"PRIV_MENU_LEFT", "INTEGER"}, {"PRIV_MENU_TOP", "INTEGER"}, {"PRIV_MENU_HEIGTH", "INTEGER"},
        {"PRIV_MENU_WIDTH", "INTEGER"}, {"PRIV_MENU_WINDOWS_STATE", "SMALLINT"},
        {"PRIV_MENU_VISIBLE_ON_START", "SMALLINT"}, {"PRIV_MENU_DOCK_ON_START", "SMALLINT"},
        {"BUTTON_STATE_IS_NOT_ACCESS", "SMALLINT"}, {"SECTION_HIDE_IS_EMPTY", "SMALLINT"},
        {"HIDE_APP_MENU_ON_START", "SMALLINT"}, {"APP_BACKGROUND_IMAGE", "BLOB SUB_TYPE 0 SEGMENT SIZE 4096"},
        {"HIDE_EXP_IMAGE_ON_START", "SMALLINT"},
    };
    // clang-format on
    QStringList out;
    // Each pair becomes "NAME TYPE", joined by commas with no spaces, e.g.
    // "ITEM_APP_MENU_FONT_SIZE INTEGER,ITEM_APP_MENU_FONT_COLOR VARCHAR(10) CHARACTER SET
    // WIN1250,...".
    for (const auto& [name, type] : cols)
        out << QString::fromLatin1(name) + QLatin1Char(' ') + type;
    return out.join(QLatin1Char(','));
}

// Form-bar look columns; kind is "FRM" or "BTN".
QString formLookColumns(const QString& k)
{
    // clang-format off
    const QStringList cols = {
        "ITEM_%1_FONT_SIZE INTEGER", "ITEM_%1_FONT_COLOR INTEGER", "ITEM_%1_FONT_STYLE VARCHAR(10)",
        "ITEM_%1_FONT_NAME VARCHAR(100)", "ITEM_%1_BUTTON_TEXT_WIDTH INTEGER", "ITEM_%1_BUTTON_TEXT_VISIBLE SMALLINT",
        "ITEM_%1_BUTTON_TEXT_ALING SMALLINT", "ITEM_%1_BUTTON_HEIGTH INTEGER", "ITEM_%1_BUTTON_WIDTH INTEGER",
        "FOOTER_%1_HEIGTH INTEGER", "FOOTER_%1_NAVI_TYPE SMALLINT", "FOOTER_%1_BOTTON_HEIGTH INTEGER",
        "MENU_%1_POSITION SMALLINT", "IMAGE_%1_MENU_ALING SMALLINT", "HEADER_%1_VISIBLE SMALLINT",
        "HEADER_%1_HEIGTH INTEGER", "HEADER_%1_NAVI_TYPE SMALLINT", "HEADER_%1_BOTTON_HEIGTH INTEGER",
        "FOOTER_%1_VISIBLE SMALLINT", "BUTTON_%1_TEXT_POSITION SMALLINT", "BUTTON_%1_STATE_IS_NOT_ACCESS SMALLINT",
    };
    // clang-format on
    QStringList out;
    // Every %1 is replaced by the kind, so "FRM" turns the first template into "ITEM_FRM_FONT_SIZE
    // INTEGER"; none of these columns gets the WIN1250 suffix.
    for (const QString& c : cols)
        out << c.arg(k);
    return out.join(QLatin1Char(','));
}

// Wraps the column list into a CREATE TABLE with KLUCZ as primary key, so every column list passed
// in must define KLUCZ; create18("T", "KLUCZ INTEGER") gives "CREATE TABLE T ( KLUCZ
// INTEGER,PRIMARY KEY (KLUCZ));".
QString create18(const QString& name, const QString& columns)
{
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" ( ") + columns
           + QStringLiteral(",PRIMARY KEY (KLUCZ));");
}

// Differs from create18 only by the missing space after the opening parenthesis; both yield the
// same table definition.
QString create914(const QString& name, const QString& columns)
{
    return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + columns
           + QStringLiteral(",PRIMARY KEY (KLUCZ));");
}

// Generator and trigger names come from genBase, or from the table name when genBase is empty:
// QRP_GUI_MENU gets QRP_GUI_MENU_GEN and QRP_GUI_MENU_TRIG, while QRP_FORM_MAIN_ACTION_UZYTKOWNIK
// passes QRP_FORM_MAIN_ACTION_USER and so gets QRP_FORM_MAIN_ACTION_USER_GEN.
OwnTable own(const QString& name, const QString& index, const QString& indexColumn, const QString& ddl, int progress,
             const QString& genBase = {})
{
    const QString base = genBase.isEmpty() ? name : genBase;
    // The aggregate's member order is name, generator, trigger, index, indexColumn, createTable,
    // progress, so the ddl argument lands in createTable.
    return OwnTable{name,    base + QStringLiteral("_GEN"), base + QStringLiteral("_TRIG"), index, indexColumn, ddl,
                    progress};
}

// The vector's order is the creation order, and the progress values rise along it (7, 14, ... 77,
// 85, 92, 99), so the splash bar only moves forward as IBDBTolvidarAAfterConnect walks the list.
std::vector<OwnTable> buildTables()
{
    const QString blob = QStringLiteral("BLOB SUB_TYPE 0 SEGMENT SIZE 4096");
    const QString v100w = QStringLiteral("VARCHAR(100)") + W;
    std::vector<OwnTable> t;
    t.push_back(own("QRP_GUI_MENU", "I_QRP_GUI_MENU_UZYTKOWNIK", "UZYTKOWNIK",
                    create18("QRP_GUI_MENU", "KLUCZ INTEGER,UZYTKOWNIK INTEGER,ITEM_SECTION_CAPTION " + v100w
                                                 + ",ITEM_TAG INTEGER,ITEM_SECTION_ID INTEGER,SECTION_ID INTEGER"),
                    7));
    t.push_back(own(
        "QRP_GUI_IMAGE", "I_QRP_GUI_IMAGE_UZYTKOWNIK", "UZYTKOWNIK",
        create18("QRP_GUI_IMAGE", "KLUCZ INTEGER,UZYTKOWNIK INTEGER,SECTION_ID INTEGER,ITEM_TAG INTEGER,ITEM_CAPTION "
                                      + v100w + ",ITEM_HINT VARCHAR(500)" + W + ",ITEM_ACTION " + v100w
                                      + ",ITEM_HOT_KEY " + v100w + ",ITEM_IMAGE " + blob + ",ITEM_SECTION " + v100w
                                      + ",ITEM_SECTION_ID INTEGER,ITEM_VISIBLE SMALLINT"),
        14));
    t.push_back(
        own("QRP_GUI_MENU_SCHEMAT", "I_QRP_GUI_MENU_SCHEMAT", "SCHEMAT",
            create18("QRP_GUI_MENU_SCHEMAT", "KLUCZ INTEGER,SCHEMAT VARCHAR(100),ITEM_SECTION_CAPTION " + v100w
                                                 + ",ITEM_TAG INTEGER,ITEM_SECTION_ID INTEGER,SECTION_ID INTEGER"),
            21));
    t.push_back(own(
        "QRP_GUI_HOT_KEY", "I_QRP_GUI_HOT_KEY_UZYTKOWNIK", "UZYTKOWNIK",
        create18("QRP_GUI_HOT_KEY", "KLUCZ INTEGER,UZYTKOWNIK INTEGER,ITEM_TAG INTEGER,ITEM_HOT_KEY VARCHAR(10)" + W),
        28));
    // This table and QRP_GUI_SCHEMAT share the look columns; the schema table adds a SCHEMAT
    // column and is indexed on it instead of on UZYTKOWNIK.
    t.push_back(own("QRP_GUI_UZYTKOWNIK", "I_QRP_GUI_UZYTKOWNIK", "UZYTKOWNIK",
                    create18("QRP_GUI_UZYTKOWNIK", "KLUCZ INTEGER,UZYTKOWNIK INTEGER," + lookColumns()), 35));
    t.push_back(own(
        "QRP_GUI_SCHEMAT", "I_QRP_GUI_SCHEMAT", "SCHEMAT",
        create18("QRP_GUI_SCHEMAT", "KLUCZ INTEGER,UZYTKOWNIK INTEGER,SCHEMAT " + v100w + "," + lookColumns()), 42));
    // No index name: createIndex returns an empty string for this table; QRP_FORM_MAIN_ACTION
    // below is built the same way.
    t.push_back(own("QRP_ODBC_ALIASES", {}, {},
                    create18("QRP_ODBC_ALIASES", "KLUCZ INTEGER,NAME " + v100w + ",CONNSTR VARCHAR(1024)" + W
                                                     + ",USERID " + v100w + ",PASSWORD " + v100w),
                    49));
    t.push_back(
        own("QRP_POPUP_GUI", "I_QRP_POPUP_GUI", "UZYTKOWNIK",
            create18("QRP_POPUP_GUI",
                     "KLUCZ INTEGER,UZYTKOWNIK INTEGER,POPUP_TOP_SPACE_HEIGHT INTEGER,POPUP_BOTTOM_SPACE_HEIGHT "
                     "INTEGER,POPUP_HORIZONTAL_SPACE INTEGER,POPUP_VERTICAL_SPACE INTEGER,POPUP_BACKGROUND_COLOR "
                     "INTEGER,POPUP_BUTTON_FONT_NAME VARCHAR(100),POPUP_BUTTON_FONT_SIZE INTEGER,"
                     "POPUP_BUTTON_FONT_COLOR INTEGER,POPUP_BUTTON_FONT_STYLE INTEGER,POPUP_BUTTON_TEXT_ALIGN "
                     "INTEGER,POPUP_BUTTON_TEXT_VISIBLE INTEGER,POPUP_BUTTON_WIDTH INTEGER,POPUP_BUTTON_HEIGHT "
                     "INTEGER,POPUP_COLUMNS INTEGER,POPUP_SHOW_ONLY_ONE INTEGER,POPUP_SHOW_TRANSPARENT INTEGER,"
                     "POPUP_DRAW_BORDER INTEGER,POPUP_BORDER_COLOR INTEGER,POPUP_BORDER_SIZE INTEGER"),
            56));
    // Shared by both popup-action tables; the schema variant appends ITEM_ICON and ITEM_IMAGE_ID
    // and is indexed on PARENT_FORM rather than UZYTKOWNIK.
    const QString popupCols = QStringLiteral(
        "PARENT_FORM VARCHAR(100),CONTROL VARCHAR(100),ACTION_NAME VARCHAR(100),ITEM_CAPTION VARCHAR(200),ITEM_HINT "
        "VARCHAR(255),ITEM_ORDER INTEGER,ITEM_TAG INTEGER,ITEM_USER SMALLINT,HAS_CHILDREN SMALLINT,IS_CHILDREN SMALLINT");
    t.push_back(own("QRP_POPUP_ACTION_USER", "I_QRP_POPUP_ACTION_USER", "UZYTKOWNIK",
                    create914("QRP_POPUP_ACTION_USER", "KLUCZ INTEGER,UZYTKOWNIK INTEGER," + popupCols), 63));
    t.push_back(own("QRP_POPUP_ACTION_SCHEMAT", "I_QRP_POPUP_ACTION_SCHEMAT", "PARENT_FORM",
                    create914("QRP_POPUP_ACTION_SCHEMAT",
                              "KLUCZ INTEGER," + popupCols + ",ITEM_ICON " + blob + ",ITEM_IMAGE_ID INTEGER"),
                    70));
    t.push_back(own("QRP_FORM_MAIN_ACTION", {}, {},
                    create914("QRP_FORM_MAIN_ACTION",
                              "KLUCZ INTEGER NOT NULL,FORM_NAME VARCHAR(200),CONTROL VARCHAR(100),ITEM_TYPE SMALLINT,"
                              "ITEM_TAG INTEGER,ITEM_CAPTION VARCHAR(100),ITEM_ACTION VARCHAR(100),ITEM_IMAGE "
                                  + blob
                                  + ",ITEM_VISIBLE SMALLINT,ITEM_HOT_KEY VARCHAR(100),ITEM_ID INTEGER,ITEM_HINT "
                                    "VARCHAR(500),ITEM_IMAGE_ID INTEGER"),
                    77));
    // The last argument shortens the generator and trigger base to QRP_FORM_MAIN_ACTION_USER; the
    // index name is also given separately.
    t.push_back(own("QRP_FORM_MAIN_ACTION_UZYTKOWNIK", "I_QRP_FORM_MAIN_USER_ACTION", "UZYTKOWNIK",
                    create914("QRP_FORM_MAIN_ACTION_UZYTKOWNIK",
                              "KLUCZ INTEGER NOT NULL,UZYTKOWNIK INTEGER,FORM_NAME VARCHAR(200),CONTROL VARCHAR(100),"
                              "ITEM_TYPE SMALLINT,ITEM_TAG INTEGER,ITEM_CAPTION VARCHAR(100),ITEM_ACTION VARCHAR(100),"
                              "ITEM_VISIBLE SMALLINT,ITEM_HOT_KEY VARCHAR(100),ITEM_ID INTEGER,ITEM_HINT VARCHAR(500)"),
                    85, QStringLiteral("QRP_FORM_MAIN_ACTION_USER")));
    t.push_back(
        own("QRP_FORM_GUI_UZYTKOWNIK", "I_QRP_FORM_GUI_UZYTKOWNIK", "UZYTKOWNIK",
            create914("QRP_FORM_GUI_UZYTKOWNIK", "KLUCZ INTEGER NOT NULL,UZYTKOWNIK INTEGER," + formLookColumns("FRM")),
            92));
    t.push_back(
        own("QRP_FORM_BTN_UZYTKOWNIK", "I_QRP_FORM_BTN_UZYTKOWNIK", "UZYTKOWNIK",
            create914("QRP_FORM_BTN_UZYTKOWNIK", "KLUCZ INTEGER NOT NULL,UZYTKOWNIK INTEGER," + formLookColumns("BTN")),
            99));
    return t;
}

} // namespace

// The BEFORE INSERT trigger sets KLUCZ from the table's generator, stepping by 1, and replaces any
// key the insert supplies; for QRP_GUI_MENU the text reads "CREATE TRIGGER QRP_GUI_MENU_TRIG FOR
// QRP_GUI_MENU ... GEN_ID(QRP_GUI_MENU_GEN, 1)".
QString OwnTable::createTrigger() const
{
    return QStringLiteral(
               "CREATE TRIGGER %1 FOR %2 ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.KLUCZ = GEN_ID(%3, 1); END ")
        .arg(trigger, name, generator);
}

// Empty for a table without an index name; CreateOwnTable still hands this text to ExecIBQuery.
QString OwnTable::createIndex() const
{
    return index.isEmpty() ? QString() : QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(index, name, indexColumn);
}

// Built on the first call and shared by every later caller; the returned reference stays valid for
// the program's life.
const std::vector<OwnTable>& OwnTables()
{
    static const std::vector<OwnTable> tables = buildTables();
    return tables;
}

TIBDLOG* IBDLOG()
{
    return g_module;
}

void SetIBDLOG(TIBDLOG* module)
{
    g_module = module;
}

// Each component name maps to a table name, a second name that is UZYTKOWNIK, SCHEMAT or empty,
// and a default third member; Open later fills in each component's Database. UZYTKOWNICY and
// APP_IMAGE have components here but are not own tables, so nothing in this file creates them.
TIBDLOG::TIBDLOG(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("IBDLOG"));
    const std::pair<const char*, std::pair<const char*, const char*>> components[] = {
        {"T_UZYTKOWNICY", {"UZYTKOWNICY", ""}},
        {"T_USER_GUI", {"QRP_GUI_UZYTKOWNIK", "UZYTKOWNIK"}},
        {"T_GUI_IMAGE", {"QRP_GUI_IMAGE", "UZYTKOWNIK"}},
        {"T_APP_IMAGE", {"APP_IMAGE", ""}},
        {"T_GUI_MENU", {"QRP_GUI_MENU", "UZYTKOWNIK"}},
        {"T_GUI_HOT_KEY", {"QRP_GUI_HOT_KEY", "UZYTKOWNIK"}},
        {"T_GUI_SCHEMAT", {"QRP_GUI_SCHEMAT", ""}},
        {"T_GUI_MENU_SCHEMAT", {"QRP_GUI_MENU_SCHEMAT", "SCHEMAT"}},
        {"T_ODBC_ALIASES", {"QRP_ODBC_ALIASES", ""}},
        {"T_POPUP_GUI", {"QRP_POPUP_GUI", ""}},
        {"T_POPUP_ACTION_USER", {"QRP_POPUP_ACTION_USER", ""}},
        {"T_POPUP_ACTION_SCHEMAT", {"QRP_POPUP_ACTION_SCHEMAT", ""}},
        {"T_FORM_MAIN_ACTION", {"QRP_FORM_MAIN_ACTION", ""}},
        {"T_FORM_MAIN_ACTION_UZYTKOWNIK", {"QRP_FORM_MAIN_ACTION_UZYTKOWNIK", ""}},
        {"T_FORM_UZYTKOWNIK", {"QRP_FORM_GUI_UZYTKOWNIK", ""}},
        {"T_BTN_UZYTKOWNIK", {"QRP_FORM_BTN_UZYTKOWNIK", ""}},
    };
    // std::map::emplace would keep the first entry on a duplicate key; the 16 component names are
    // all distinct.
    for (const auto& [component, table] : components)
        m_tables.emplace(QString::fromLatin1(component),
                         TIBTable{QString::fromLatin1(table.first), QString::fromLatin1(table.second), {}});
}

// Close runs first so every component lets go of the connection. The global pointer is cleared
// only when it still points here, so destroying a module that SetIBDLOG has replaced leaves the
// newer one registered.
TIBDLOG::~TIBDLOG()
{
    Close();
    if (g_module == this)
        g_module = nullptr;
}

// An unknown component throws std::out_of_range instead of adding an entry, so the map holds
// exactly the constructor's 16 components.
const TIBTable& TIBDLOG::Table(const QString& component) const
{
    const auto it = m_tables.find(component);
    if (it == m_tables.end())
        throw std::out_of_range(("no table component " + component).toStdString());
    return it->second;
}

// One TableExists check per own table, so the names come out in creation order.
QStringList MissingOwnTables(QSqlDatabase db)
{
    QStringList missing;
    for (const OwnTable& t : OwnTables())
        if (!TableExists(t.name, db))
            missing << t.name;
    return missing;
}

platform::FbConnectParams UsersConnectParams(const QString& databaseName)
{
    platform::FbConnectParams params(databaseName);
    // Shared by the workstations: a write that meets another's waits for nothing.
    params.readCommittedNoWait = true;
    return params;
}

// The start mode is stored before the after-connect step reads it. The connection becomes the
// program database, and every component gets it before the schema work, which runs on that same
// connection. If the open throws, the mode is already stored but no component has been changed.
void TIBDLOG::Open(const QString& databaseName, int startMode)
{
    m_startMode = startMode;
    const QSqlDatabase db = platform::Firebird::open(kUsersConnection, UsersConnectParams(databaseName));
    platform::SetProgramDatabase(db);
    for (auto& [name, table] : m_tables)
        table.Database = db;
    IBDBTolvidarAAfterConnect();
}

// Returns at once when the named connection does not exist, so Close after a failed Open, or a
// second Close, does nothing.
void TIBDLOG::Close()
{
    if (!QSqlDatabase::contains(kUsersConnection))
        return;
    // Components drop their handle and the program database is forgotten before the connection
    // itself is closed.
    for (auto& [name, table] : m_tables)
        table.Database = QSqlDatabase();
    platform::ForgetProgramDatabase();
    platform::Firebird::close(kUsersConnection);
}

void TIBDLOG::CreateOwnTable(const OwnTable& t)
{
    QSqlDatabase db = UsersDatabase();
    try {
        // An existing table returns before any transaction starts, so it is never altered here,
        // even if its generator, trigger or index is missing.
        if (TableExists(t.name, db))
            return;
        StartIBTransaction(db);
        // Generator and trigger are checked separately, so ones already in the database are reused
        // and not created twice.
        if (!GeneratorExists(t.generator, db))
            CreateGenerator(t.generator, db);
        ExecIBQuery(t.createTable, db);
        if (!TriggerExists(t.trigger, db))
            ExecIBQuery(t.createTrigger(), db);
        ExecIBQuery(t.createIndex(), db);
        CommitIBTransaction(db);
    } catch (...) {
        platform::LogDropped(lcShell, "creating a users-database table failed, rolled back");
        RollbackIBTransaction(db);
    }
}

void TIBDLOG::IBDBTolvidarAAfterConnect()
{
    // Only start modes 2 and 5 do schema work; any other mode returns without touching the
    // database.
    if (m_startMode != 2 && m_startMode != 5)
        return;
    // The splash callback is optional; with none set, progress calls do nothing.
    auto progress = [this](int v) {
        if (SetSplashProgress)
            SetSplashProgress(v);
    };
    // The bar shows 0 first, then each table's value just before that table is handled: 0, 7, 14,
    // ... 99.
    progress(0);
    for (const OwnTable& t : OwnTables()) {
        progress(t.progress);
        CreateOwnTable(t);
    }
    // Tables created above already have this column through lookColumns, so these two calls matter
    // only for schema and user tables that exist without it.
    AddColumnIfMissing(QStringLiteral("QRP_GUI_SCHEMAT"), QStringLiteral("PRIV_MENU_DOCK_ON_START"),
                       QStringLiteral("ADD PRIV_MENU_DOCK_ON_START SMALLINT"));
    AddColumnIfMissing(QStringLiteral("QRP_GUI_UZYTKOWNIK"), QStringLiteral("PRIV_MENU_DOCK_ON_START"),
                       QStringLiteral("ADD PRIV_MENU_DOCK_ON_START SMALLINT"));
}

} // namespace shell
