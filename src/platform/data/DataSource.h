// Links data-aware components to a data set (a detail data set to its master).
#pragma once
#include "platform/data/DataSet.h"
#include <QPointer>

// Holds one data set that data-aware components are linked to, plus the Tag, AutoEdit and Enabled
// flags. Each is exposed as a Qt property so it can be set by name. The setters store values
// without checks or signals.
class TDataSource : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool AutoEdit READ AutoEdit WRITE SetAutoEdit)
    Q_PROPERTY(TDataSet* DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}
    QObject* Object() override { return this; }

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool v) { FAutoEdit = v; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet) { FDataSet = dataSet; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }

private:
    int FTag = 0;
    bool FAutoEdit = true;
    // A QPointer, so DataSet() returns null once the linked data set object is destroyed.
    QPointer<TDataSet> FDataSet;
    bool FEnabled = true;
};
