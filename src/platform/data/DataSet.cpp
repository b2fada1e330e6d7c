/*
 * Runs a data set's open and close life and its forward cursor on top of the hooks a subclass
 * overrides (DoOpen, FetchFirst, FetchNext, DoClose, CountRecords). Opening calls BeforeOpen, then
 * DoOpen, which declares the fields, then builds the filter from those fields and fetches the
 * first row. Every later fetch goes through FetchPassing, which skips rows the active filter
 * rejects. The row buffer FRow is shared with the subclass: the fetch hooks fill it and FieldValue
 * reads it. Changing Filter or Filtered on an open data set rebuilds the filter and reads again
 * from the first row.
 */
#include "platform/data/DataSet.h"

TDataSet::~TDataSet() = default;

void TDataSet::SetActive(bool active)
{
    // While a report file is being read, its properties are not all set yet, so Active is only
    // kept in FStreamedActive and nothing opens.
    if (IsLoading()) {
        FStreamedActive = active;
        return;
    }
    if (active == FActive)
        return;
    if (active)
        DoActivate();
    else
        DoDeactivate();
}

void TDataSet::DoActivate()
{
    if (BeforeOpen) {
        // An EAbort from the handler returns before anything has changed: the field definitions
        // are kept and DoOpen is never called.
        try {
            BeforeOpen(this);
        } catch (const EAbort&) {
            return;
        }
    }
    // Definitions given earlier may not fit the fields this open declares, so they are dropped.
    FFieldDefList.clear();
    try {
        DoOpen();
        // The filter is built after DoOpen because it resolves field names through the fields that
        // SetFieldDefs declared. A filter naming a missing field throws here, and the data set
        // ends closed.
        BuildFilter();
        FActive = true;
        FLeftClosed = false;
        StartAtFirst();
    } catch (const EOpenDeclined&) {
        DropOpen();
        return;
    } catch (EDatabaseError& e) {
        // The error is tagged with this data set's name before it is rethrown.
        e.NameSource(DataSetSource(Name()));
        DropOpen();
        throw;
    } catch (...) {
        DropOpen();
        throw;
    }
    // Listeners are told only after a successful open.
    emit AfterScroll(this);
}

void TDataSet::DropOpen()
{
    // Unlike DoDeactivate, this emits no AfterScroll, because the data set never opened.
    FActive = false;
    FActiveFilter.reset();
    DoClose();
    FFields.clear();
    FRow.clear();
    FRecNo = 0;
    FEof = FBof = true;
}

void TDataSet::DoDeactivate()
{
    FActiveFilter.reset();
    DoClose();
    FActive = false;
    FFields.clear();
    FRow.clear();
    FRecNo = 0;
    FEof = FBof = true;
    emit AfterScroll(this);
}

void TDataSet::DoOpen()
{
    // The base class has no rows, so opening it always fails; subclasses override this.
    throw EDatabaseError(QStringLiteral("Źródło danych %1 nie ma skąd pobrać danych.").arg(Name()));
}

void TDataSet::StartAtFirst()
{
    // The buffer gets a null for each field before the fetch.
    FRow.fill(QVariant(), FieldCount());
    const bool any = FetchPassing(true);
    FRecNo = any ? 1 : 0;
    FBof = true;
    FEof = !any;
    FMovedPastFirst = false;
    // With no row, the buffer is cleared again, because FetchFirst may have left partial values in
    // it.
    if (!any)
        FRow.fill(QVariant(), FieldCount());
}

bool TDataSet::FetchPassing(bool first)
{
    try {
        if (!FActiveFilter)
            return first ? FetchFirst() : FetchNext();
        // When no later row passes, the buffer is restored to the last row that did. This keeps
        // the rule that FetchNext leaves the buffer on the last row; otherwise it would hold the
        // last rejected row.
        const QList<QVariant> kept = FRow;
        bool any = first ? FetchFirst() : FetchNext();
        // Each rejected row costs one more fetch.
        while (any && !FActiveFilter->Matches(FRow))
            any = FetchNext();
        if (!any)
            FRow = kept;
        return any;
    } catch (EDatabaseError& e) {
        e.NameSource(DataSetSource(Name()));
        throw;
    }
}

void TDataSet::BuildFilter()
{
    FActiveFilter.reset();
    // A filter made only of whitespace means no filter.
    if (FFiltered && !FFilter.trimmed().isEmpty())
        FActiveFilter = std::make_unique<TDataSetFilter>(FFilter, FieldNames());
}

void TDataSet::SetFilter(const QString& text)
{
    if (text == FFilter)
        return;
    FFilter = text;
    // While Filtered is off, the text is only stored; it takes effect when Filtered is turned on.
    if (FActive && FFiltered && !IsLoading()) {
        BuildFilter();
        Refresh();
    }
}

void TDataSet::SetFiltered(bool on)
{
    if (on == FFiltered)
        return;
    FFiltered = on;
    if (FActive && !IsLoading()) {
        BuildFilter();
        Refresh();
    }
}

void TDataSet::Refresh()
{
    if (!FActive)
        return;
    StartAtFirst();
    emit AfterScroll(this);
}

void TDataSet::SetFieldDefs(const std::vector<TFieldDef>& defs)
{
    FFields.clear();
    int index = 0;
    for (const TFieldDef& def : defs)
        FFields.push_back(std::make_unique<TField>(this, index++, def.name, def.dataType, def.size));
    FRow.fill(QVariant(), FieldCount());
}

TField* TDataSet::FindField(const QString& name) const
{
    // The first field whose name matches wins.
    for (const auto& field : FFields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* field = FindField(name))
        return field;
    throw EDatabaseError(QStringLiteral("Nie znaleziono pola '%1'").arg(name));
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& field : FFields)
        names << field->FieldName();
    return names;
}

QVariant TDataSet::FieldValue(int index) const
{
    // An index outside the row gives a null value, not an error.
    return index >= 0 && index < FRow.size() ? FRow.at(index) : QVariant();
}

void TDataSet::First()
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Nie można wykonać tej operacji na zamkniętym zbiorze danych"));
    // First fetches again only if the cursor has moved. Right after opening, with FRecNo 1 and no
    // Next, it only resets Bof, so the statement is not run again. FMovedPastFirst covers a
    // one-row set: there Next hits Eof while FRecNo stays 1.
    if (FMovedPastFirst || FRecNo > 1) {
        StartAtFirst();
    } else {
        FBof = true;
        FEof = FRecNo == 0;
    }
    emit AfterScroll(this);
}

void TDataSet::Next()
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Nie można wykonać tej operacji na zamkniętym zbiorze danych"));
    // At Eof, Next does nothing and emits no signal.
    if (FEof)
        return;
    if (FetchPassing(false)) {
        ++FRecNo;
        FBof = false;
        FMovedPastFirst = true;
        emit AfterScroll(this);
    } else {
        // Reaching the end emits no AfterScroll. RecNo and the buffer stay on the last row.
        FEof = true;
        FMovedPastFirst = true;
    }
}

int TDataSet::RecordCount() const
{
    // The default CountRecords returns FRecNo, which counts only the rows walked so far.
    return FActive ? CountRecords() : 0;
}
