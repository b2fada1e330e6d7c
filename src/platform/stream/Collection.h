// A published property that holds a list of items with their own published
// properties (query parameters, for example). Streamed as a collection.
#pragma once
#include <QObject>
#include <memory>
#include <vector>

class TCollection : public QObject {
    Q_OBJECT
public:
    explicit TCollection(QObject* parent = nullptr) : QObject(parent) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    QObject* Item(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    // Appends a new default item and returns it.
    QObject* AddItem();
    // A new default item that is not in the list yet, and appending such an item.
    std::unique_ptr<QObject> NewItem() const { return CreateItem(); }
    void AppendItem(std::unique_ptr<QObject> item) { FItems.push_back(std::move(item)); }
    void Delete(int index);
    void Clear() { FItems.clear(); }

protected:
    virtual std::unique_ptr<QObject> CreateItem() const = 0;

private:
    std::vector<std::unique_ptr<QObject>> FItems;
};
