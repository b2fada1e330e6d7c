// Small component classes that exercise every kind of published property.
#pragma once
#include "platform/stream/Collection.h"
#include "platform/stream/Component.h"
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <cstring>
#include <vector>

namespace streamtest {
// Gives the namespace a meta-object, so Qt's property system can read and write Colour and Options
// by name.
Q_NAMESPACE
enum Colour { Red, Green, Blue };
Q_ENUM_NS(Colour)
enum Option { Bold = 1, Italic = 2, Wide = 4 };
// Options holds any combination of Option bits. For example, Bold | Wide is 5.
Q_DECLARE_FLAGS(Options, Option)
Q_FLAG_NS(Options)
} // namespace streamtest
// Declared outside the namespace, so Bold | Italic gives an Options value rather than a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(streamtest::Options)

class TTestItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QVariant Value MEMBER Value)
public:
    QString Caption;
    QVariant Value;
};

class TTestItems : public TCollection {
    Q_OBJECT
protected:
    // Each new item of the collection is a TTestItem, and the returned pointer owns it.
    std::unique_ptr<QObject> CreateItem() const override { return std::make_unique<TTestItem>(); }
};

class TTestStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(streamtest::Colour Colour MEMBER Colour)
public:
    using QObject::QObject;
    int Width = 1;
    streamtest::Colour Colour = streamtest::Red;
};

class TTestNode : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TTestNode* Link MEMBER Link)
public:
    using QObject::QObject;
    QObject* Object() override { return this; }
    // QPointer turns null by itself when the linked node is destroyed.
    QPointer<TTestNode> Link;
};

class TTestWidget : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Number MEMBER Number)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(streamtest::Colour Colour MEMBER Colour)
    Q_PROPERTY(streamtest::Options Options MEMBER Options)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(QByteArray Data MEMBER Data)
    Q_PROPERTY(QDateTime When MEMBER When)
    Q_PROPERTY(TTestStyle* Style READ Style)
    Q_PROPERTY(TTestItems* Items READ Items)
    Q_PROPERTY(TTestNode* Node MEMBER Node)
    Q_PROPERTY(int Computed READ Computed STORED false)
public:
    TTestWidget()
    {
        // Style and Items are plain members, but they are parented to the widget so they appear
        // among its children.
        StyleObject.setParent(this);
        ItemsObject.setParent(this);
    }
    ~TTestWidget() override
    {
        // The parent is cleared before the members are destroyed, so the QWidget base never treats
        // them as children to delete.
        StyleObject.setParent(nullptr);
        ItemsObject.setParent(nullptr);
    }
    QObject* Object() override { return this; }
    // Read-only property: the pointer never changes, and only the object's own properties can be
    // written.
    TTestStyle* Style() { return &StyleObject; }
    TTestItems* Items() { return &ItemsObject; }
    // Not stored: derived from Number on each read. For example, Number 21 gives 42.
    int Computed() const { return Number * 2; }
    // Counts Loaded calls so tests can check how often it ran.
    void Loaded() override { ++LoadedCalls; }

    int Number = 0;
    qint64 Big = 0;
    double Ratio = 0.5;
    QString Text;
    bool Flag = false;
    streamtest::Colour Colour = streamtest::Red;
    // Default-constructed with no bits set, so its value is 0.
    streamtest::Options Options;
    QStringList Lines;
    QByteArray Data;
    QDateTime When;
    QPointer<TTestNode> Node;
    int LoadedCalls = 0;

private:
    TTestStyle StyleObject;
    TTestItems ItemsObject;
};

// A component whose binary value is made anew for each read, as a chart series' points are.
class TTestSeries : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QByteArray Points READ Points WRITE SetPoints)
public:
    QObject* Object() override { return this; }
    QByteArray Points() const
    {
        // Builds a new array from Values on each call, in native byte order. For example, three
        // ints give 12 bytes when int is 4 bytes.
        return QByteArray(reinterpret_cast<const char*>(Values.data()), qsizetype(Values.size() * sizeof(int)));
    }
    void SetPoints(const QByteArray& bytes)
    {
        // Bytes past the last whole int are dropped. For example, 10 bytes give 2 values, and only
        // 8 bytes are copied.
        Values.resize(size_t(bytes.size()) / sizeof(int));
        std::memcpy(Values.data(), bytes.constData(), Values.size() * sizeof(int));
    }

    std::vector<int> Values;
};

// Registers the test classes once.
void RegisterStreamTestClasses();
