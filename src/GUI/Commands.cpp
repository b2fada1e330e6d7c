#include "GUI/Commands.h"

namespace gui {

void TActionList::add(const QString& name, std::function<void(QObject*)> handler)
{
    m_actions.push_back(TAction{name, std::move(handler)});
}

bool TActionList::run(const QString& name, QObject* sender) const
{
    for (const TAction& a : m_actions) {
        if (a.Name != name)
            continue;
        if (a.OnExecute)
            a.OnExecute(sender);
        return true;
    }
    return false;
}

TActionList& AppActionList()
{
    static TActionList list;
    return list;
}

} // namespace gui
