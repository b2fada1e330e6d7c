/*
 * One MainHooks instance for the whole program, built on first use.
 */
#include "shell/MainHooks.h"

namespace shell {

MainHooks& Hooks()
{
    static MainHooks hooks;
    return hooks;
}

} // namespace shell
