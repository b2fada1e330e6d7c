// The report object of the program: the report model with the designer's handlers,
// the control factory, queries over its components and its file operations.
#pragma once
#include "engine/model/QuickRep.h"
#include "platform/FileStamp.h"
#include "reports/QRDesignEvents.h"
#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

class TQRCustomBand;
class TQRControl;
class TReportScript;
class TStreamImage;

// A list of texts each with an object, as the pickers of the designer fill them.
struct TNamedObject {
    QString text;
    QObject* object = nullptr;
};
using TNamedObjectList = QList<TNamedObject>;

namespace olp {
struct TCheckedPackage;
}

class TQuickRepExt : public TQRExt<TQuickRep> {
    Q_OBJECT
public:
    explicit TQuickRepExt(QWidget* parent = nullptr);
    ~TQuickRepExt() override;

    // The most controls (bands included) a report holds in the designer: each is a widget on its
    // band, and the toolkit's painting and the undo steps grow faster than their number. A file
    // holding more is read up to them.
    static constexpr int kMaxControls = 10000;
    // What the user is told when a report of `count` controls is held to kMaxControls.
    static QString ControlLimitText(int count);

    const TNotifyEvent& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(TNotifyEvent handler) { FOnDblClick = std::move(handler); }

    // Creates a control of the named class on QRControl (the report when null), owned by
    // the report, at (ALeft, ATop), with its default size and the next free name of its
    // class; nullptr for a class the factory does not make.
    TQRControl* CreateQRControl(const QString& QRObjectName, QWidget* QRControl, int ALeft, int ATop);
    // Names of the components StartComponent (the report when null) owns whose class
    // name is exactly AClassName, in component order.
    QStringList GetClassComponentName(const QString& AClassName, const TComponent* StartComponent = nullptr) const;
    // The number a pasted control of the class gets appended to its name.
    int GetClassCount(const QString& AClassName, const TComponent* StartComponent = nullptr) const;
    // Frees the owned components one by one; the first error ends it silently.
    void ClearQuickRep();
    // With meta-SQL held: the first ADO query's SQL becomes sSql and the parameters it no
    // longer uses are dropped; true. Without meta-SQL: false, nothing changes.
    bool DeleteParams(const QString& sSql);
    // False when an ADO query has a command time-out of 31 seconds.
    bool isRemoteDS() const;
    // Appends every owned data set; leaves the last query's connection string in the holder.
    void GetDataSets(TNamedObjectList& AList) const;
    void GetFields(const TDataSet* ds, QStringList& AList) const;
    void GetQRBandsList(TNamedObjectList& AList) const;
    QString GetQRBandName(const TQRCustomBand* AQRBand) const;
    // An owned component has exactly that name (letter case counts).
    bool IsObjExist(const QString& stObjName) const;

    // Writes the report with everything it owns to the file (see ReportFile.cpp).
    // False when the file cannot be created (the user has been told) or when the report's own file
    // changed on disk since it was read or last written and the user keeps it; write errors raise.
    bool SaveQR(const QString& FileName);
    // Reads a report file into this report, which must hold no components. A name ending in
    // ".olp" (any case) is an offline package: the report is taken out of it and its data sets
    // are opened from the package's rows (remote first, the package's copies as the fallback).
    void LoadQR(const QString& FileName);
    // The file the report was read from or last written to; empty for a report never saved.
    QString FileName() const { return FFileName; }
    // What the report holds now counts as saved: its later changes are asked about on close.
    // Its long texts, lists and data are held as shared copies, never written or copied.
    void MarkSaved();
    // True when the report was never saved or differs from what was saved last. What a preview
    // or an open data set changes (the report's title, data sets' state, a bound series' points)
    // is no change. Long values are read only where they were replaced since the mark.
    bool ChangedSinceSave();
    // What MarkSaved took; null before the first mark.
    const TStreamImage* SavedState() const { return FSavedState.get(); }

    // Offline packages (see package/); results are the codes of olp::TPackageCode, 0 success.
    // A new package for the report. Data sets get the tags 10, 11 ... and tables the names
    // "<table>_LOCAL_<index>"; after any other result than 0 the report is as it was.
    int SaveAsOLP(const QString& FileName);
    // param 1: whether a file can be written into FileName's folder; otherwise whether
    // FileName is a package that can be read.
    int Verify(const QString& FileName, int param);
    // Writes the report and new snapshots into the package it came from (FileName may be a
    // caption holding the path in square brackets) and reopens its data sets from it.
    // bSynchro copies a query's tables again when its local and remote row counts differ.
    // The package changes in one step: after a failure it is as it was.
    int UpdateOLP(const QString& FileName, bool bSynchro);
    // The engine's or system's reason for the last package operation's code; empty after 0.
    QString OLPErrorText() const { return FOLPErrorText; }
    // The data sets whose remote source the last UpdateOLP did not reach: their snapshots stayed.
    QStringList OLPUnreached() const { return FOLPUnreached; }
    // The data sets of the package last opened by LoadQR that show the package's own data because the
    // connection stored for them reaches no database of the user's aliases.
    QStringList OLPFromCopy() const { return FOLPFromCopy; }
    // The tables a query reads, as written; for an empty text the ADO tables' table names.
    QStringList GetTabels(const QString& sSql) const;
    // Copies every table sSql reads from the source into the package sFileName.
    void CreateTableOLP(const QString& sSql, const QString& sFileName, const QString& sConnectString);
    // The rows sSql gives over the package's table copies.
    int GetCountLocacDS(const QString& sFileOryg, const QString& sSql);

    // The report's script (see script/ReportScript.cpp). ExecuteScript is the report's
    // before-print handler: bindScript, then one run for the report. bindScript makes
    // ExecuteScript and ExecuteScript_band the before-print handlers of the report and of every
    // band it owns and runs the script once per band at once. ExecuteScriptGeneric is one run
    // with Sender as the caller; PrintReport is never changed. A script error is reported and
    // ends the run with EScriptAborted.
    void bindScript(QObject* Sender, bool& PrintReport);
    void ExecuteScript(QObject* Sender, bool& PrintReport);
    void ExecuteScript_band(QObject* Sender, bool& PrintReport);
    void ExecuteScriptGeneric(QObject* Sender, bool& PrintReport);
    TReportScript& Script();

protected:
    bool event(QEvent* e) override;

private:
    // The smallest n for which no owned component of the class is named prefix + n.
    int GetFreeClassNumber(const QString& className, const QString& prefix) const;
    // Before FileName is replaced: false when it is the file the report was read from or last
    // written to, it changed on disk since, and the user keeps it (see ReportFileStamp.cpp).
    bool MayReplaceFile(const QString& FileName);
    // The report's file as it was when read or written, and its full path then.
    void StampFile(const QString& FileName, std::optional<platform::TFileStamp> stamp);

    TNotifyEvent FOnDblClick;
    std::unique_ptr<TReportScript> FScript;
    QString FOLPErrorText;
    QString FFileName;
    QString FStampedPath;
    std::optional<platform::TFileStamp> FFileStamp;
    std::unique_ptr<TStreamImage> FSavedState;
    QStringList FOLPUnreached;
    QStringList FOLPFromCopy;
    // The checked copy of the package the data sets read when no alias reaches their source.
    std::shared_ptr<const olp::TCheckedPackage> FOLPCopy;
    // Per class and prefix: below this number every name was taken at that name generation.
    mutable QHash<QString, std::pair<unsigned, int>> FTakenBelow;
};
