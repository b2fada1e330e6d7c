#include "platform/data/DataSet.h"

void TDataSet::SetActive(bool active)
{
    if (IsLoading()) {
        FStreamedActive = active;
        return;
    }
    if (active == FActive)
        return;
    if (active) {
        if (BeforeOpen)
            BeforeOpen(this);
        DoOpen();
    }
    FActive = active;
}

void TDataSet::DoOpen()
{
    throw EDatabaseError(
        QStringLiteral("Nie można otworzyć źródła danych %1: połączenie z bazą danych nie jest jeszcze dostępne.")
            .arg(Name()));
}
