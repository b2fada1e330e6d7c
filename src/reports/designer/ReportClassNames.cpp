/*
 * Builds once, on first use, a list of every control class name followed by the Polish display
 * names. It finds a class by searching only the first ReportClassCount entries, ignoring letter
 * case.
 */
#include "reports/designer/ReportClassNames.h"
#include "reports/ReportClasses.h"

const QStringList& ReportClassNames()
{
    static const QStringList names = [] {
        QStringList classes;
        QStringList polish;
        for (const TQRControlKind& kind : ReportControlKinds()) {
            classes << QString::fromLatin1(kind.className);
            polish << kind.PolishName();
        }
        return classes + polish;
    }();
    return names;
}

int ReportClassIndex(const QString& className)
{
    const QStringList& names = ReportClassNames();
    for (int i = 0; i < ReportClassCount; ++i)
        if (names[i].compare(className, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
