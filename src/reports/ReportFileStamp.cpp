// A report's own file changed on disk by someone else is not replaced without asking.
#include "reports/QuickRepExt.h"
#include "shell/Komunikaty.h"
#include "shell/ModalResult.h"
#include <QFileInfo>

namespace {

// The file's full path with its links resolved; the plain full path while it does not exist.
QString FullPath(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

void TQuickRepExt::StampFile(const QString& FileName, std::optional<platform::TFileStamp> stamp)
{
    FStampedPath = FullPath(FileName);
    FFileStamp = stamp;
}

bool TQuickRepExt::MayReplaceFile(const QString& FileName)
{
    if (!FFileStamp || FullPath(FileName) != FStampedPath)
        return true;
    // A file gone since leaves nothing to lose.
    const std::optional<platform::TFileStamp> now = platform::FileStampOf(FileName);
    if (!now || *now == *FFileStamp)
        return true;
    const int answer = shell::ShowMessageDialog(
        QStringLiteral("TOLVIDAR RAPORT"),
        QStringLiteral("Plik %1 zmienił się na dysku, odkąd raport został odczytany lub zapisany. "
                       "Zastąpić go raportem z projektanta?")
            .arg(FileName),
        QStringLiteral("P"), shell::kYesNoDefaultNo);
    return answer == shell::mrYes;
}
