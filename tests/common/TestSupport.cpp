#include "TestSupport.h"
#include <QDir>

namespace testsupport {

TempDir::TempDir() : m_dir(QDir::tempPath() + "/tolvidar-test-XXXXXX") {}

QString fixturePath(const QString& area, const QString& name)
{
    const QString root = qEnvironmentVariable("TOLVIDAR_SOURCE_DIR");
    return QDir(root).filePath("tests/" + area + "/fixtures/" + name);
}

} // namespace testsupport
