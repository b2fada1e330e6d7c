// Data sets of a report as stream classes: their published properties travel with
// report files. Opening them against a database is not built yet: Open() refuses.
#pragma once
#include "platform/stream/Component.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <stdexcept>

// A data set operation that failed; the text is meant for the user.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }
private:
    QString FMessage;
};

class TDataSet : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(QObject* parent = nullptr) : QObject(parent) {}
    QObject* Object() override { return this; }

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    bool Active() const { return FActive; }
    // While the data set is being read from a stream the value is only remembered
    // (StreamedActive); callers open data sets themselves.
    void SetActive(bool active);
    bool StreamedActive() const { return FStreamedActive; }
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    // Names of the fields in field order; empty while the data set is closed.
    QStringList FieldNames() const { return {}; }

    // Runs before the data set opens.
    TDataSetNotifyEvent BeforeOpen;

protected:
    // Opens the data set; throws EDatabaseError on failure.
    virtual void DoOpen();

private:
    int FTag = 0;
    bool FActive = false;
    bool FStreamedActive = false;
};
