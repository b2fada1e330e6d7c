/*
 * Holds named command handlers in insertion order, searched linearly. Duplicate names are allowed,
 * and the first match wins. AppActionList returns one function-local static list shared by every
 * caller.
 */
#include "GUI/Commands.h"

namespace gui {

void TActionList::add(const QString& name, std::function<void(QObject*)> handler)
{
    m_actions.push_back(TAction{name, std::move(handler)});
}

bool TActionList::run(const QString& name, QObject* sender) const
{
    const TAction* a = find(name);
    if (!a)
        return false;
    // A command with no handler still counts as found and returns true.
    if (a->OnExecute)
        a->OnExecute(sender);
    return true;
}

const TAction* TActionList::find(const QString& name, Qt::CaseSensitivity cs) const
{
    for (const TAction& a : m_actions)
        if (a.Name.compare(name, cs) == 0)
            return &a;
    return nullptr;
}

TActionList& AppActionList()
{
    static TActionList list;
    return list;
}

} // namespace gui
