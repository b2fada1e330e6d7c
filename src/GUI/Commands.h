// The command list of the configurable GUI: named handlers called with their sender.
#pragma once
#include <QString>
#include <functional>
#include <vector>

class QObject;

namespace gui {

struct TAction {
    QString Name;
    std::function<void(QObject* sender)> OnExecute; // empty: the command does nothing
};

class TActionList {
public:
    void add(const QString& name, std::function<void(QObject*)> handler);
    void clear() { m_actions.clear(); }
    const std::vector<TAction>& actions() const { return m_actions; }
    // Runs the first command of exactly that name; false when there is none. Exceptions reach the caller.
    bool run(const QString& name, QObject* sender) const;
    // The first command of that name; nullptr when there is none.
    const TAction* find(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

private:
    std::vector<TAction> m_actions;
};

// The commands the GUI's buttons, keys and menus run (AppActionList of the command form).
TActionList& AppActionList();

} // namespace gui
