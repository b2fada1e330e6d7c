#include "platform/data/OdbcCatalog.h"
#include <odbcinstext.h>
#include <sql.h>
#include <sqlext.h>
#include <array>
#include <memory>

namespace {

// An ODBC 3 environment handle for the catalogue calls.
class TOdbcEnvironment {
public:
    TOdbcEnvironment()
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &FHandle))) {
            FHandle = SQL_NULL_HENV;
            return;
        }
        SQLSetEnvAttr(FHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~TOdbcEnvironment()
    {
        if (FHandle != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, FHandle);
    }
    TOdbcEnvironment(const TOdbcEnvironment&) = delete;
    TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;
    SQLHENV Handle() const { return FHandle; }

private:
    SQLHENV FHandle = SQL_NULL_HENV;
};

QString Text(const SQLCHAR* text, SQLSMALLINT length)
{
    return QString::fromLocal8Bit(reinterpret_cast<const char*>(text), qMax<SQLSMALLINT>(length, 0));
}

TOdbcKeyword::Kind KindOf(int promptType)
{
    switch (promptType) {
    case ODBCINST_PROMPTTYPE_LABEL: return TOdbcKeyword::Label;
    case ODBCINST_PROMPTTYPE_LISTBOX: return TOdbcKeyword::List;
    case ODBCINST_PROMPTTYPE_COMBOBOX: return TOdbcKeyword::Combo;
    case ODBCINST_PROMPTTYPE_FILENAME: return TOdbcKeyword::FileName;
    case ODBCINST_PROMPTTYPE_HIDDEN: return TOdbcKeyword::Hidden;
    case ODBCINST_PROMPTTYPE_TEXTEDIT_PASSWORD: return TOdbcKeyword::Password;
    default: return TOdbcKeyword::Text;
    }
}

} // namespace

QStringList OdbcDrivers()
{
    QStringList drivers;
    TOdbcEnvironment env;
    if (env.Handle() == SQL_NULL_HENV)
        return drivers;
    std::array<SQLCHAR, 512> name{};
    std::array<SQLCHAR, 2048> attributes{};
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env.Handle(), direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                    attributes.data(), SQLSMALLINT(attributes.size()), &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        const QString driver = Text(name.data(), qMin<SQLSMALLINT>(nameLength, SQLSMALLINT(name.size() - 1)));
        if (!driver.isEmpty() && !drivers.contains(driver))
            drivers << driver;
    }
    return drivers;
}

QList<TOdbcDataSource> OdbcDataSources()
{
    QList<TOdbcDataSource> sources;
    TOdbcEnvironment env;
    if (env.Handle() == SQL_NULL_HENV)
        return sources;
    std::array<SQLCHAR, SQL_MAX_DSN_LENGTH + 1> name{};
    std::array<SQLCHAR, 512> description{};
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDataSources(env.Handle(), direction, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                        description.data(), SQLSMALLINT(description.size()), &descriptionLength))) {
        direction = SQL_FETCH_NEXT;
        TOdbcDataSource source;
        source.Name = Text(name.data(), qMin<SQLSMALLINT>(nameLength, SQLSMALLINT(name.size() - 1)));
        source.Driver = Text(description.data(),
                             qMin<SQLSMALLINT>(descriptionLength, SQLSMALLINT(description.size() - 1)));
        if (!source.Name.isEmpty())
            sources << source;
    }
    return sources;
}

QList<TOdbcKeyword> OdbcDriverKeywords(const QString& driver)
{
    QList<TOdbcKeyword> keywords;
    QByteArray name = driver.toLocal8Bit();
    HODBCINSTPROPERTY first = nullptr;
    if (name.isEmpty() || ODBCINSTConstructProperties(name.data(), &first) != ODBCINST_SUCCESS || !first)
        return keywords;
    const auto release = [](HODBCINSTPROPERTY* p) { ODBCINSTDestructProperties(p); };
    const std::unique_ptr<HODBCINSTPROPERTY, decltype(release)> guard(&first, release);
    for (HODBCINSTPROPERTY p = first; p; p = p->pNext) {
        const QString keyword = QString::fromLocal8Bit(p->szName);
        if (keyword.isEmpty() || keyword.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0
            || keyword.compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0
            || keyword.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            continue;
        TOdbcKeyword k;
        k.Name = keyword;
        k.Value = QString::fromLocal8Bit(p->szValue);
        k.Type = KindOf(p->nPromptType);
        if (p->aPromptData)
            for (char** item = p->aPromptData; *item; ++item)
                k.Choices << QString::fromLocal8Bit(*item);
        if (p->pszHelp)
            k.Help = QString::fromLocal8Bit(p->pszHelp).trimmed();
        keywords << k;
    }
    return keywords;
}
