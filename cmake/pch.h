// Precompiled header: the heavy Qt headers most files include.
#pragma once
#ifdef __cplusplus
#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtSql/QtSql>
#include <memory>
#include <string>
#include <vector>
#endif
