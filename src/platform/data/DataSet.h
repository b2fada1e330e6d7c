// Data sets: fields, a cursor over rows and the open/close life. Rows stream: a forward
// walk First/Next/Eof fetches one row at a time. Published properties travel with report files.
#pragma once
#include "platform/Abort.h"
#include "platform/data/DatabaseFailure.h"
#include "platform/data/DataSetFilter.h"
#include "platform/data/Field.h"
#include "platform/stream/Component.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// Thrown while a data set opens to leave it closed without a word (a login given up, a place the
// user refused); Open returns with the data set closed.
class EOpenDeclined : public EAbort {};

class TDataSet : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(QObject* parent = nullptr) : QObject(parent) {}
    ~TDataSet() override;
    QObject* Object() override { return this; }

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    bool Active() const { return FActive; }
    // While the data set is being read from a stream the value is only remembered
    // (StreamedActive); callers open data sets themselves.
    void SetActive(bool active);
    bool StreamedActive() const { return FStreamedActive; }
    // Opens on the first row. Throws EDatabaseError; a before-open handler that throws
    // EAbort, or an open that throws EOpenDeclined, leaves the data set closed without an error.
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    // Marked when the data set stays closed by the user's choice (EAbort or EOpenDeclined follows):
    // a report goes on without its rows. Cleared when it opens.
    void SetLeftClosed() { FLeftClosed = true; }
    bool LeftClosed() const { return FLeftClosed; }

    // Fields in field order; empty while the data set is closed.
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField* Fields(int index) const { return FFields.at(static_cast<size_t>(index)).get(); }
    // The field of that name ignoring case, or nullptr.
    TField* FindField(const QString& name) const;
    // The field of that name ignoring case; throws EDatabaseError when missing.
    TField* FieldByName(const QString& name) const;
    QStringList FieldNames() const;
    // The value of a field in the current row (null when there is no row).
    QVariant FieldValue(int index) const;

    void First();
    void Next();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const { return FActive && FRecNo == 0; }
    // Nobody reads on for now: the statement behind the rows is ended (the database holds nothing
    // for it) while the data set stays open on its fields and current row. The walk that follows
    // runs it again: Next reads on after the current row, First from the first.
    virtual void FinishStatement() {}
    // 1-based position of the current row, 0 when empty or closed.
    int RecNo() const { return FRecNo; }
    // Rows in the data set; may cost a pass of its own.
    int RecordCount() const;

    // Rows that fail the filter text are skipped while Filtered (syntax: TDataSetFilter).
    // Changing either on an open data set reads it again from the first row.
    QString Filter() const { return FFilter; }
    void SetFilter(const QString& text);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool on);

    // Runs before the data set opens.
    TDataSetNotifyEvent BeforeOpen;

    // Field definitions kept apart from the fields, for components that copy the structure
    // (the export window makes them from the fields). None until given; dropped when the data
    // set opens, since its fields may differ then.
    struct TFieldDefinition {
        QString Name;
        QString DataType; // a field type name, as TField::DataType
        int Size = 0;
    };
    const std::vector<TFieldDefinition>& FieldDefs() const { return FFieldDefList; }
    void AssignFieldDefs(std::vector<TFieldDefinition> defs) { FFieldDefList = std::move(defs); }

Q_SIGNALS:
    // The current row changed: after open, First, Next, a refresh, and on close.
    void AfterScroll(TDataSet* dataSet);

protected:
    struct TFieldDef {
        QString name;
        QString dataType;
        int size = 0;
    };
    // Prepares rows and declares fields (SetFieldDefs); throws EDatabaseError.
    virtual void DoOpen();
    virtual void DoClose() {}
    // Moves to the first row and fills the row buffer; false when there is none.
    virtual bool FetchFirst() { return false; }
    // Moves to the next row and fills the row buffer; false past the last (buffer kept).
    virtual bool FetchNext() { return false; }
    virtual int CountRecords() const { return FRecNo; }

    void SetFieldDefs(const std::vector<TFieldDef>& defs);
    // The current row's values in field order, filled by FetchFirst/FetchNext.
    QList<QVariant> FRow;
    // Re-reads from the first row (after parameters or a master row changed).
    void Refresh();
    // The filter in force while open, or nullptr.
    const TDataSetFilter* ActiveFilter() const { return FActiveFilter.get(); }

private:
    void DoActivate();
    // Leaves the data set closed after a failed open.
    void DropOpen();
    void DoDeactivate();
    void StartAtFirst();
    bool FetchPassing(bool first);
    void BuildFilter();

    int FTag = 0;
    bool FActive = false;
    bool FLeftClosed = false;
    bool FStreamedActive = false;
    std::vector<std::unique_ptr<TField>> FFields;
    int FRecNo = 0;
    bool FEof = true;
    bool FBof = true;
    bool FMovedPastFirst = false;
    QString FFilter;
    bool FFiltered = false;
    std::unique_ptr<TDataSetFilter> FActiveFilter;
    std::vector<TFieldDefinition> FFieldDefList;
};
