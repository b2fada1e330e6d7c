#include "TestSupport.h"
#include <QDir>

namespace testsupport {

TempDir::TempDir() : m_dir(QDir::tempPath() + "/tolvidar-test-XXXXXX") {}

QString fixturePath(const QString& area, const QString& name)
{
    return QDir(QStringLiteral(TOLVIDAR_SOURCE_DIR)).filePath("tests/" + area + "/fixtures/" + name);
}

} // namespace testsupport
