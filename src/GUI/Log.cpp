/*
 * Defines the lcGUI logging category under which the GUI files log dropped errors.
 */
#include "GUI/Log.h"

Q_LOGGING_CATEGORY(lcGUI, "tolvidar.gui")
